/* Plain text, not C, with a different word from sub/main.c. */
top
