        nam     greeting
        ttl     Macros, local labels and long names
*
* Sends a greeting through an ACIA, one character at a time. A macro
* waits for a status bit, another sends a character and uses the first;
* each expansion has local labels of its own, so the 1$ of a body and
* the 1$ of the loop that calls it never meet. OPT LONG keeps the
* register names whole. Assemble it with the listing to see the
* expansions: asm-a greeting.asm - s
*
        opt     long

acia_control_register   equ     $8000
acia_data_register      equ     $8001
acia_transmit_empty     equ     %00000010

* waitbit MASK,ADDRESS: wait until a bit of MASK is set at ADDRESS.
waitbit macro
1$      ldab    \2
        bitb    #\1
        beq     1$
        endm

* putc: send accumulator A once the transmitter is empty.
putc    macro
        waitbit acia_transmit_empty,acia_control_register
        staa    acia_data_register
        endm

        org     $c000
start   lds     #$00ff
        ldx     #greeting
1$      ldaa    0,x             the next character, 0 at the end
        beq     2$
        putc
        inx
        bra     1$              the loop's 1$, not the one of waitbit
2$      bra     2$

greeting fcc    "Hello"
        fcb     13,10,0

        end     start
