        nam     keypad
        ttl     Keypad scanner with debounce, key buffer and tick timer
*
* Keypad controller for the target B board.
*
* A 4x4 keypad hangs on port A (rows, driven low one at a time) and on
* port B (columns, read back active low).  A seven-segment display on
* port C shows the last key taken from the buffer.
*
* The timer overflows every millisecond.  Its interrupt counts the
* ticks and asks for a keypad scan every tenth tick.  The main loop
* sleeps until then, scans the four rows, debounces what it saw and
* files every new key press in an eight-entry ring buffer, from which
* the display routine takes keys one at a time.
*
* Memory map of page 0 (every data location is one byte wide):
*   $00-$0F  ports and timer
*   $10-$2F  variables
*   $40-$7F  constant tables, reached through X or Y
*   $80-$83  X, Y and two scratch locations with one-byte forms
*   $FF      the accumulator
* Code lives from $0100; jumps and calls reach the first 4K.

* ----------------------------------------------------------------
* Ports and timer
porta   equ     $00             keypad rows, outputs
portb   equ     $01             keypad columns, inputs
portc   equ     $02             display segments, bit 7 the dot
ddra    equ     $04             direction of port A, 1 = output
ddrb    equ     $05
ddrc    equ     $06
tsr     equ     $08             timer status
tcr     equ     $09             timer control

* Timer bits
tof     equ     7               overflow flag in tsr
toie    equ     6               overflow interrupt enable in tcr
trun    equ     0               counter runs in tcr

* ----------------------------------------------------------------
* Variables
        org     $10
ramtop  equ     *
ticks   rmb     1               free-running millisecond count
msecs   rmb     1               0-9, counts to the next scan
row     rmb     1               row being scanned, 0-3
rowbits rmb     1               columns seen down on that row
lastkey rmb     1               key of the previous scan
stable  rmb     1               equal scans in a row
keydown rmb     1               debounced key, nokey when none
head    rmb     1               ring buffer write index, 0-7
tail    rmb     1               ring buffer read index, 0-7
ring    rmb     8               the ring buffer of key codes
flags   rmb     1               see the flag bits below
digit   rmb     1               value on the display
ramend  equ     *

* Flag bits
fready  equ     0               a key waits in the buffer
ffull   equ     1               a key was lost, buffer full
fscan   equ     2               a scan is due
fdot    equ     3               the dot is lit

* Constants
nokey   equ     $FF             no key (negative, see bam below)
settle  equ     4               equal scans before a key counts
ringmsk equ     7               ring buffer index mask
tmp     equ     $83             scratch location, one-byte forms

* ----------------------------------------------------------------
* Constant tables, page 0, so that X and Y can reach them
        org     $40
rowsel  fcb     %1110,%1101,%1011,%0111    one row low at a time
keymap  fcb     $1,$2,$3,$A     row 0:  1 2 3 A
        fcb     $4,$5,$6,$B     row 1:  4 5 6 B
        fcb     $7,$8,$9,$C     row 2:  7 8 9 C
        fcb     $E,$0,$F,$D     row 3:  * 0 # D
segs    fcb     $3F,$06,$5B,$4F,$66,$6D,$7D,$07    0-7
        fcb     $7F,$6F,$77,$7C,$39,$5E,$79,$71    8-F
tabend  equ     *

* ----------------------------------------------------------------
* Reset: ports, timer, variables, then the main loop
        org     $0100
reset   mvi     ddra,$0F        row lines are outputs
        mvi     ddrb,$00        column lines are inputs
        mvi     ddrc,$FF        all segments are outputs
        mvi     porta,$0F       no row driven yet
        jsr     clrram
        mvi     lastkey,nokey
        mvi     keydown,nokey
        clra
        sta     portc           display dark
        bset    trun,tcr
        bset    toie,tcr        the tick interrupt runs from here on

* Sleep until the tick interrupt asks for a scan.
main    wait
        brclr   fscan,flags,main
        bclr    fscan,flags
        jsr     scan
        jsr     debnc
        jsr     getkey
        jsr     show
        lda     ticks
        and     #$7F
        bne     main1           blink every 128 ms
        jsr     blink
main1   jmp     main

* ----------------------------------------------------------------
* Scan the rows from 0 to 3.  Returns in A the code of the first key
* found down, or nokey.
        org     $0200
scan    mvi     row,0
scan0   lda     row
        add     #rowsel         X points at the row's select mask
        sta     x
        lda     [x]
        sta     porta           drive that row low
        lda     portb           columns, active low
        coma
        and     #$0F
        sta     rowbits
        bne     scan1           a key on this row
        inc     row
        brclr   2,row,scan0     rows 0-3 are left
        mvi     porta,$0F
        lda     #nokey
        rts

* Column number of the lowest key down on the row, in Y.
scan1   mvi     porta,$0F
        clry
        brset   0,rowbits,scan2
        incy
        brset   1,rowbits,scan2
        incy
        brset   2,rowbits,scan2
        incy
scan2   lda     row             key index = row * 4 + column
        asla
        asla
        add     y
        add     #keymap
        sta     x
        lda     ,x              key code from the map
        rts

* ----------------------------------------------------------------
* Debounce.  A holds the key of this scan.  A key counts once it was
* seen on settle scans in a row, and then only once until released.
        org     $0240
debnc   cmp     lastkey
        beq     deb1
        sta     lastkey         a change: count again
        mvi     stable,0
        rts
deb1    lda     stable
        cmp     #settle
        bne     deb2
        rts                     counted already, wait for a change
deb2    inc     stable
        lda     stable
        cmp     #settle
        bne     deb9
        lda     lastkey
        bam     deb8            nokey is negative: a release
        sta     keydown
        jmp     put
deb8    mvi     keydown,nokey
deb9    rts

* ----------------------------------------------------------------
* File the key in A in the ring buffer; a full buffer drops it.
        org     $0280
put     sta     tmp
        lda     head
        add     #ring
        sta     x
        lda     tmp
        sta     [x]
        lda     head
        inca
        and     #ringmsk
        cmp     tail
        beq     put9            full, the key is lost
        sta     head
        bset    fready,flags
        rts
put9    bset    ffull,flags
        rts

* ----------------------------------------------------------------
* Take the oldest key out of the ring buffer into A, or nokey.
        org     $02A0
getkey  brclr   fready,flags,get9
        lda     tail
        add     #ring
        sta     y
        lda     [y]
        sta     tmp
        lda     tail
        inca
        and     #ringmsk
        sta     tail
        cmp     head
        bne     get1
        bclr    fready,flags    the buffer is empty now
get1    bclr    ffull,flags
        lda     tmp
        rts
get9    lda     #nokey
        rts

* ----------------------------------------------------------------
* Show the key in A on the display; nokey leaves it alone.
        org     $02D0
show    bap     show1
        rts
show1   and     #$0F
        sta     digit
        add     #segs
        sta     x
        lda     [x]             segment pattern
        brclr   fdot,flags,show2
        add     #$80            keep the dot lit
show2   sta     portc
        rts

* Toggle the dot.
        org     $02F0
blink   brset   fdot,flags,blink1
        bset    fdot,flags
        bset    7,portc
        rts
blink1  bclr    fdot,flags
        bclr    7,portc
        rts

* ----------------------------------------------------------------
* Clear the variables, from ramtop up to ramend.
        org     $0300
clrram  ldxi    #ramtop
clr1    clra
        sta     [x]
        incx
        txa
        cmp     #ramend
        bne     clr1
        rts

* ----------------------------------------------------------------
* Timer interrupt: every millisecond.  Asks for a scan each tenth
* tick and counts the ticks.  A and X are saved by the hardware.
        org     $0340
tick    bclr    tof,tsr         acknowledge the overflow
        inc     ticks
        lda     msecs
        inca
        cmp     #10
        bne     tick1
        bset    fscan,flags
        clra
tick1   sta     msecs
        rti

* Unused interrupts come here.
        org     $0360
spare   nop
        rti

* Busy wait of about A times 256 loops, for the power-up delay.
        org     $0370
delay   sta     tmp
dly1    ldyi    #0
dly2    decy
        lda     y
        bne     dly2
        dec     tmp
        lda     tmp
        bne     dly1
        rts

* ----------------------------------------------------------------
* Identification and vectors at the top of the 4K space
        org     $0FE0
ident   fcc     /KEYPAD 1.2/
        fcb     0
        org     $0FF8
vectors fdb     spare           external interrupt
        fdb     tick            timer overflow
        fdb     spare           software interrupt
        fdb     reset           reset

        end     reset
