set %x outer
store-procedure show %p
    local %x
    set %x &cat %p " inner"
    insert-string %x
!endm
show first
; Neither the local nor the parameter is seen here.
insert-string &cat " " %x
insert-string &cat " " %p
