/* One word of plain text, unlike the parent folder's main.c. */
below
