; ozmin-sample.cmd: a sample startup file that shows the macro language.
;
; Try it with "ozmin @ozmin-sample", or from inside the editor with M-^S
; (execute-file) and the name ozmin-sample. To make it your startup file, copy
; it to ~/ozmin.rc and change what you like.
;
; Every line is a command line: a command or procedure name and the arguments
; the command asks for, each one token ("quoted text", a number, a %variable, a
; $variable or an &function with its own arguments). A count before the name
; works as a numeric argument. Lines that begin with ";" are comments, "*" marks
; a label and "!" a directive (!if, !else, !endif, !while, !break, !endwhile,
; !goto, !return, !force, !endm). Indentation is only for the reader.

; --- Procedures ------------------------------------------------------------
; store-procedure stores the lines that follow, up to !endm, in a procedure.
; It runs by its name on a command line, from a key bound with macro-to-key,
; or from a hook. Procedures may have parameters (named with their "%"), which
; live while the procedure runs, as the variables declared with "local" do.

; open-line-below: a new empty line under the current one, from any column.
store-procedure open-line-below
    end-of-line
    newline
!endm
macro-to-key open-line-below M-I

; duplicate-line: the current line once more, below it. It goes through the
; kill ring, so the line is also the last kill afterwards.
store-procedure duplicate-line
    beginning-of-line
    1 kill-to-end-of-line
    yank
    yank
    previous-line
!endm
macro-to-key duplicate-line M-J

; number-lines: puts "1. ", "2. " and so on before every line of the buffer.
store-procedure number-lines
    beginning-of-file
    set %n 1
    !while TRUE
        ; At the end of the buffer there is no character to step over.
        !force forward-character
        !if &not $status
            !break
        !endif
        backward-character
        insert-string &cat %n ". "
        next-line
        beginning-of-line
        set %n &add %n 1
    !endwhile
    write-message &cat &cat "[" &subtract %n 1 " lines numbered]"
!endm
macro-to-key number-lines ^XL

; repeat-text %text %times: inserts a text a number of times. From a command
; line the arguments follow the name (repeat-text "-" 40); from its key each
; one is asked for with "Argument: ".
store-procedure repeat-text %text %times
    !while &greater %times 0
        insert-string %text
        set %times &subtract %times 1
    !endwhile
!endm
macro-to-key repeat-text ^XT

; --- Key bindings ----------------------------------------------------------
; bind-to-key gives a command a key; the key names are those describe-key
; (^X?) shows.
bind-to-key help FN1

; --- Your own additions ----------------------------------------------------
; A file of your own is run too, when it can be found (&find looks in the
; places the startup file is looked for).
!if &not &sequal &find ozmin-local.cmd ""
    source ozmin-local.cmd
!endif
