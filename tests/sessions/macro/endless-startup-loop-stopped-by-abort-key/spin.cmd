insert-string "before "
!while TRUE
!endwhile
insert-string "after"
