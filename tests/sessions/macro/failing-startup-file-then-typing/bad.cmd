insert-string "not run"
!endwhile
