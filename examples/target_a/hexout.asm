        ttl     Hexadecimal output on the ACIA
*
* The output routines of romsum.asm, which defines the ACIA's addresses.
* put_hex sends A as two hexadecimal digits, put_crlf a line end; both
* keep B and X.
*
put_hex psha
        lsra
        lsra
        lsra
        lsra
        bsr     put_digit       the high digit
        pula
        anda    #$0f            then the low digit
put_digit adda  #'0
        cmpa    #'9
        bls     put_char
        adda    #'a-'9-1        digits above 9 as a to f

* Sends A when the transmitter is free.
put_char pshb
pc_wait ldab    acia_ctl
        andb    #tdre
        beq     pc_wait
        staa    acia_dat
        pulb
        rts

put_crlf ldaa   #$0d
        bsr     put_char
        ldaa    #$0a
        bra     put_char
