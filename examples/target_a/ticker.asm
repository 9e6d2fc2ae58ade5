* TICKER - sends "tick" and a line end through the ACIA, over and over,
* with a pause between: a ROM at $E000 that starts at reset.
*
* The ACIA's definitions and routines are in acia.inc, found beside this
* file. Two variants come from these sources:
*   asm-a ticker.asm                 ticker.s19, 9600 baud
*   asm-a ticker_slow.asm - d=SLOW   ticker_slow.s19, 2400 baud
* (ticker_slow.asm includes this file whole: it is there to name the
* second object file). examples/Makefile builds both, and with dep= it
* knows to build them again when acia.inc changes.

stack_top equ   $007f           top of the 128 bytes of RAM

        org     $e000
        include acia.inc

start   lds     #stack_top
        jsr     acia_init
again   ldx     #message
next    ldaa    0,x
        beq     pause           the NUL ends the message
        jsr     putc
        inx
        bra     next
pause   ldx     #0              65536 turns of the loop
wait    dex
        bne     wait
        bra     again

message fcc     /tick/
        fcb     13,10,0

        org     $fffe           the reset vector
        fdb     start
        end     start
