store-procedure star
    insert-string "*"
!endm
macro-to-key star A-P
