set %n 3
!while &greater %n 0
    insert-string %n
    !if &equal %n 2
        insert-string "-"
    !endif
    set %n &subtract %n 1
!endwhile
