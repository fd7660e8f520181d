store-procedure greet %who %mark
    insert-string &cat &cat "hi " %who %mark
!endm
