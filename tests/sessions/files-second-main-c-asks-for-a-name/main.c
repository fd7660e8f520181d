/* One word of plain text, not C; sub/main.c holds another. */
top
