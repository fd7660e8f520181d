; Byte mode: every byte is a character.
set %t "éx"
insert-string &cat &length %t ":"
insert-string &cat &left %t 1 ":"
insert-string &reverse %t
