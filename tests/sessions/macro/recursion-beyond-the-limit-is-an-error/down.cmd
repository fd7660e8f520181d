; One level more than the limit allows.
store-procedure down %n
    !if &greater %n 0
        down &subtract %n 1
    !else
        insert-string "bottom"
    !endif
!endm
down 254
insert-string "not reached"
