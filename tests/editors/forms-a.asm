* Forms of a target A source line that the examples do not show.
; A comment line may start with a semicolon too.
start   ldaa    #10 ; a comment after the operand
        LDAA    #$1f;a comment right behind it
        ldaa    #' ; the constant is a blank
        ldaa    #';
        fcb     @17,%101,7%2,'a',12
        fcb     1, 2 a blank after a comma goes on with the list
        fcc     /a b;c/ comment behind the string
        fcc     xabcx
        fcc     /never closed
        fcb     "a b;c\"d",0 after the string
        fcb     "\x41\\" "comment"
        fdb     (%101<<2)>>1 a group
        rts     all comment; even numbers 12
        nop;x
here;a comment right after a label
there   ; a comment after a label
tab     ldx     #tab
        ldaa,x  no mnemonic
        frob    3 unknown mnemonic, then comment
        ldaa    5,x indexed
        abx     an inherent instruction
        include "io defs.inc" the name in quotes, then comment
        include defs.inc;comment
        ifdef   FAST
        ifeq    speed-3 comment
        else    all comment 12
        endc
delay   macro   comment after macro
        ldab    #\1
5$      decb
        bne     5$ back to the local label
        endm    all comment
        delay   10 a call reads like an unknown mnemonic
        end     start ; done
* vim: ft=asm-a
