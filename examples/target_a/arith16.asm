        nam     arith16
        ttl     Sixteen-bit arithmetic with the D register
*
* ARITH16 - sixteen-bit routines for a target A board (256 bytes
* of RAM at $0000, ROM at $C000): the sum and the mean of a table
* of readings, a times-ten step and a 16 x 16 multiply built from
* MUL. D is accumulator A (high byte) and B (low byte) together.
*
* With the cycle count of every line: asm-a arith16.asm - c
*
        opt     s

samples equ     8               readings in the table
stack   equ     $00ff           top of RAM
scale   equ     1000            factor of the multiply

        org     $0040
sum     rmb     2               sum of the readings
mean    rmb     2               sum / samples
mean10  rmb     2               mean * 10
scaled  rmb     2               low word of mean * scale
m_a     rmb     2               multiplicand of MUL16
m_b     rmb     2               multiplier of MUL16
prod    rmb     2               product being built
acc     rmb     2               running sum of SUM16
tmp     rmb     2               scratch of TIMES10
count   rmb     1               words left in SUM16

        org     $c000
start   lds     #stack
        ldx     #table
        jsr     sum16           D = sum of the table
        std     sum
        jsr     mean8           D = D / 8
        std     mean
        jsr     times10
        std     mean10
        ldd     mean
        std     m_a
        ldd     #scale
        std     m_b
        jsr     mul16
        std     scaled
        ldab    #20
        jsr     pause
done    bra     done

*
* SUM16: D = sum of the samples words from X on, modulo 65536.
* X comes back unchanged.
*
sum16   pshx
        clra
        clrb
        std     acc
        ldab    #samples
        stab    count
sum_lp  ldd     acc
        addd    0,x
        std     acc
        ldab    #2              step to the next word
        abx
        dec     count
        bne     sum_lp
        ldd     acc
        pulx
        rts

*
* MEAN8: D = D / 8, unsigned.
*
mean8   lsrd
        lsrd
        lsrd
        rts

*
* TIMES10: D = D * 10, modulo 65536: (D * 4 + D) * 2.
*
times10 std     tmp
        asld
        asld
        addd    tmp
        lsld                    the same instruction as asld
        rts

*
* MUL16: D = low word of m_a * m_b. MUL gives D = A * B for one
* pair of bytes: low * low is the start, and the low bytes of the
* two cross products are added to its high byte.
*
mul16   ldaa    m_a+1
        ldab    m_b+1
        mul
        std     prod
        ldaa    m_a
        ldab    m_b+1
        mul
        addb    prod
        stab    prod
        ldaa    m_a+1
        ldab    m_b
        mul
        addb    prod
        stab    prod
        ldd     prod
        rts

*
* PAUSE: B rounds of nine cycles (B = 0 gives 256). BRN never
* branches: two bytes and three cycles that pad the round.
*
pause   decb
        brn     pause
        bne     pause
        rts

table   fdb     100,200,300,400,500,600,700,800

        org     $fffe
        fdb     start           reset vector

        end     start
