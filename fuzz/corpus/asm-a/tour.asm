        nam     tour
        ttl     One line of every directive
*
* Each directive of the assembler, used once or twice, in a program
* that copies a message to a display port. Assemble it with the
* symbol table: asm-a tour.asm - s
*
        opt     c               count the cycles of every instruction

* EQU gives a name to a value; the listing shows the value.
display equ     $4000           output port of the display

* ORG sets the location; RMB reserves bytes without emitting any.
        org     $0080
src     rmb     2               pointer into the message
left    rmb     1               characters still to send

        spc     1
        org     $0200
start   ldx     #message
        stx     src
        ldaa    #msg_len
        staa    left
next    ldx     src
        ldaa    0,x
        staa    display
        inx
        stx     src
        dec     left
        bne     next
        swi
        opt     noc             the total so far is listed here

        page
        name    data
* FCB: bytes; '<' keeps a large value quiet when it is cut to 8 bits.
table   fcb     1,2,3,$7f,-1,<$1234
* FDB: 16-bit words, high byte first.
words   fdb     start,table,$1234
* FCC: a string between two equal characters.
message fcc     "Hello, world"
msg_len equ     *-message       its length, used further up
* ZMB and BSZ: zero bytes; FILL: a value, then a count.
zeros   zmb     4
gap     bsz     2
pad     fill    $ff,6

        pag
        ttl     Vectors
        opt     contc
        org     $fffe
        fdb     start

        end     start           ; the program starts at start
