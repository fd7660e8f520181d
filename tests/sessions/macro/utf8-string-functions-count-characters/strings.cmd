; Each function counts characters, never cutting one.
set %t "é中xy"
insert-string &cat &left %t 2 ":"
insert-string &cat &right %t 3 ":"
insert-string &cat &mid %t 2 2 ":"
insert-string &cat &length %t ":"
insert-string &cat &reverse %t ":"
insert-string &left "ééé" 1
