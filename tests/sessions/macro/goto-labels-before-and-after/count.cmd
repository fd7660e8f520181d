find-file count.txt
select-buffer main
!goto start
insert-string "never"
*again
    insert-string "+"
*start
!if &not &sequal #count.txt "<END>"
    insert-string x
    !goto again
!endif
insert-string "."
