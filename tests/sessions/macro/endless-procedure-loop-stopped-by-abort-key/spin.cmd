store-procedure spin
    *top
    !goto top
!endm
macro-to-key spin A-S
