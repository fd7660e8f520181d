; A failure under !force is passed over; a plain one stops the file.
!force 5 backward-character
insert-string "one"
no-such-command
insert-string "two"
