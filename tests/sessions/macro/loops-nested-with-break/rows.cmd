; Reads rows.txt: each row of cells ends with "end", and the rows end with "done".
find-file rows.txt
select-buffer main

; Inserts a cell and answers "more", or answers "end" at the end of a row.
store-procedure cell %c
    !if &sequal %c end
        !return end
    !endif
    insert-string %c
    !return more
!endm

!while &sequal #rows.txt row
    insert-string "["
    !while TRUE
        !if &sequal &call cell #rows.txt end
            !break
        !endif
    !endwhile
    insert-string "]"
!endwhile
