store-procedure greet %name
    !if &sequal %name ""
        !return nobody
    !else
        insert-string &cat "hello " %name
        newline
    !endif
    !return done
    insert-string "never"
!endm
insert-string &call greet world
newline
insert-string &call greet ""
newline
; The parameter is gone once the procedure has ended.
insert-string %name
