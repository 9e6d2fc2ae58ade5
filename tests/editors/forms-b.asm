* Forms of a target B source line that the examples do not show.
loop    brset   3, flags, loop  blanks after the commas
        bset    7,$10;comment
        mvi     $20,@17 octal
        lda     [x]
        lda     [(y)]
        fcb     "k\t",$1f keypad
        clrx    no operand; comment
        wait
        sta     'z
flags   rmb     1
* vim: ft=asm-b
