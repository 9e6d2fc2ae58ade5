        nam     romsum
        ttl     ROM checksum, sent in hexadecimal
*
* Adds up the bytes of the 8K ROM at $E000 and sends their sum, as two
* hexadecimal digits and a line end, to the ACIA at $8000.  The output
* routines are in hexout.asm; assemble the two together:
*
*   asm-a romsum.asm hexout.asm         writes romsum.s19
*
acia_ctl equ    $8000           control and status register
acia_dat equ    $8001           data register
tdre    equ     %00000010       status: transmit register empty
rom_lo  equ     $e000
stack   equ     $03ff

        org     $0000
sum     rmb     1               sum of the bytes so far

        org     $fffe
        fdb     start           reset vector

        org     rom_lo
start   lds     #stack
        clr     sum
        ldx     #rom_lo
loop    ldaa    0,x
        adda    sum
        staa    sum
        inx
        bne     loop            X is 0 again after $FFFF
        ldaa    sum
        jsr     put_hex
        jsr     put_crlf
done    bra     done

* END ends this file; hexout.asm follows it in the ROM.
        end     start
