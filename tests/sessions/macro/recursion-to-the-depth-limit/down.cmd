; 255 executions at once are allowed: this file and 254 runs of down.
store-procedure down %n
    !if &greater %n 0
        down &subtract %n 1
    !else
        insert-string "bottom"
    !endif
!endm
down 253
