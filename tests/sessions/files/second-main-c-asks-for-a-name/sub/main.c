/* Plain text, not C, told apart from ../main.c by its word. */
below
