        nam     sermon
        ttl     Serial monitor and S-record boot loader
*
* SERMON - a small ROM monitor for a single-board computer with
* one serial line (an ACIA at $8000), 1K of RAM at $0000 and an
* 8K ROM at $E000.
*
* Commands, typed as one letter and hexadecimal arguments:
*
*   D aaaa      dump 64 bytes from address aaaa
*   M aaaa      show and change memory from aaaa; type two hex
*               digits to store a byte, any other key ends
*   G aaaa      call the program at aaaa; a final RTS comes back
*   L           load S1 records from the serial line up to the
*               S9 record; shows the records loaded and the bad
*               checksums
*   H or ?      list the commands
*
* A SWI in a loaded program prints the address after it and
* returns to the command prompt.
*
        opt     s

* Serial line (ACIA)
acia_ctl equ    $8000           control register (write)
acia_sts equ    acia_ctl        status register (read)
acia_dat equ    acia_ctl+1      data register
rdrf    equ     %00000001       status: receive register full
tdre    equ     %00000010       status: transmit register empty
mreset  equ     %00000011       control: master reset
mode8n1 equ     %00010101       control: clock/16, 8 bits, 1 stop

* Characters
cr      equ     $0d
lf      equ     $0a
space   equ     ' '
eos     equ     0               ends every message

* Memory map
ram_start equ   $0000
stack_top equ   $03ff
rom_start equ   $e000
msg_start equ   $f000
isr_start equ   $ff00
vec_start equ   $fff8

dump_lines equ  4               lines of the D command
line_bytes equ  16              bytes on one dump line

        page
        ttl     Variables
*
* Direct page: the monitor's own variables. Programs that are
* loaded should keep clear of $0000-$001f.
*
        org     ram_start
cur_addr rmb    2               address the commands work on
rec_cnt rmb     2               S1 records loaded
rec_len rmb     1               data bytes left in this record
cksum   rmb     1               running sum of the record bytes
bad_cnt rmb     1               records with a wrong checksum
echo    rmb     1               nonzero: echo what is typed
nibble  rmb     1               high digit of a hex pair
count   rmb     1               loop counter of the commands
column  rmb     1               bytes left on a dump line
        rmb     ram_start+$20-*     rest of the monitor's page

        page
        ttl     Start-up and the command loop
        org     rom_start

reset   lds     #stack_top
        ldaa    #mreset         the ACIA needs a master reset
        staa    acia_ctl
        ldab    #2              and some time to settle
        jsr     delay
        ldaa    #mode8n1
        staa    acia_ctl
        clr     bad_cnt
        ldaa    #1
        staa    echo
        ldx     #banner
        jsr     puts

* Back here after every command, also after a crashed program.
warm    lds     #stack_top
        ldaa    #1
        staa    echo
        ldx     #prompt
        jsr     puts
        jsr     getc_echo
        jsr     to_upper
        ldx     #cmd_table

* Each row of the table: the command letter, then the address of
* its routine; a zero letter ends the table.
cmd_find ldab   0,x
        beq     cmd_bad
        cba
        beq     cmd_run
        inx
        inx
        inx
        bra     cmd_find
cmd_run ldx     1,x
        jsr     0,x
        bra     warm
cmd_bad ldx     #what
        jsr     puts
        bra     warm

cmd_table fcb   'D
        fdb     do_dump
        fcb     'M
        fdb     do_modify
        fcb     'G
        fdb     do_go
        fcb     'L
        fdb     do_load
        fcb     'H
        fdb     do_help
        fcb     '?
        fdb     do_help
        fcb     0

        page
        ttl     Commands
*
* D aaaa: dump_lines lines of line_bytes bytes each.
*
do_dump jsr     get_addr
        bcs     bad_arg
        ldaa    #dump_lines
        staa    count
dump_line jsr   crlf
        ldx     #cur_addr
        jsr     put_word
        ldx     cur_addr
        ldab    #line_bytes
        stab    column
dump_byte ldaa  #space
        jsr     putc
        ldaa    0,x
        jsr     put_byte
        inx
        dec     column
        bne     dump_byte
        stx     cur_addr
        dec     count
        bne     dump_line
        jmp     crlf

bad_arg ldx     #what
        jmp     puts

*
* M aaaa: show each byte; two hex digits replace it, anything
* else ends the command. A byte that does not read back as
* written is reported (no memory there, or ROM).
*
do_modify jsr   get_addr
        bcs     bad_arg
mod_next jsr    crlf
        ldx     #cur_addr
        jsr     put_word
        ldaa    #space
        jsr     putc
        ldx     cur_addr
        ldaa    0,x
        jsr     put_byte
        ldaa    #space
        jsr     putc
        jsr     get_byte
        bcs     mod_done
        ldx     cur_addr
        staa    0,x
        cmpa    0,x
        beq     mod_step
        ldx     #no_ram
        jsr     puts
mod_step ldx    cur_addr
        inx
        stx     cur_addr
        bra     mod_next
mod_done jmp    crlf

*
* G aaaa: call the program; its RTS returns to the prompt.
*
do_go   jsr     get_addr
        bcs     bad_arg
        jsr     crlf
        ldx     cur_addr
        jmp     0,x

*
* H and ?: the command list.
*
do_help ldx     #help
        jmp     puts

        page
        ttl     The S-record loader
*
* L: read S1 records until an S9 record. Each record is
* S1 cc aaaa dd.. ss with cc = number of bytes after it; the sum
* of all its bytes from cc to ss is $ff when the record is good.
* Characters between records (line ends) are skipped.
*
do_load clr     echo
        clr     rec_cnt
        clr     rec_cnt+1
        clr     bad_cnt
        ldx     #loading
        jsr     puts
ld_wait jsr     getc
        cmpa    #'S
        bne     ld_wait
        jsr     getc
        cmpa    #'9
        beq     ld_end
        cmpa    #'1
        bne     ld_wait
        clr     cksum
        bsr     ld_byte         count of the bytes that follow
        suba    #3              less address and checksum
        staa    rec_len
        bsr     ld_byte         load address, high byte first
        staa    cur_addr
        bsr     ld_byte
        staa    cur_addr+1
        ldx     cur_addr
ld_data tst     rec_len
        beq     ld_check
        bsr     ld_byte
        staa    0,x
        inx
        dec     rec_len
        bra     ld_data
ld_check bsr    ld_byte         the checksum itself
        ldaa    cksum
        cmpa    #$ff
        beq     ld_good
        inc     bad_cnt
ld_good ldx     rec_cnt
        inx
        stx     rec_cnt
        bra     ld_wait

ld_end  ldaa    #1
        staa    echo
        ldx     #loaded
        jsr     puts
        ldx     #rec_cnt
        jsr     put_word
        ldx     #bad_sums
        jsr     puts
        ldaa    bad_cnt
        jsr     put_byte
        jmp     crlf

* One hex pair of a record, added to the checksum.
ld_byte jsr     get_byte
        psha
        adda    cksum
        staa    cksum
        pula
        rts

        page
        ttl     Serial line and number conversion
*
* getc: wait for a character, return it in A.
*
getc    ldaa    acia_sts
        anda    #rdrf
        beq     getc
        ldaa    acia_dat
        rts

*
* putc: send A; A is kept.
*
putc    psha
putc_wait ldaa  acia_sts
        anda    #tdre
        beq     putc_wait
        pula
        staa    acia_dat
        rts

getc_echo bsr   getc
        tst     echo
        bne     putc
        rts

*
* puts: send the text at X up to its zero byte.
*
puts    ldaa    0,x
        beq     puts_end
        bsr     putc
        inx
        bra     puts
puts_end rts

crlf    ldaa    #cr
        bsr     putc
        ldaa    #lf
        bra     putc

*
* put_word: the word at X as four digits; put_byte: A as two
* digits. B and X are kept.
*
put_word ldaa   0,x
        bsr     put_byte
        ldaa    1,x
put_byte psha
        lsra
        lsra
        lsra
        lsra
        bsr     put_digit
        pula
put_digit anda  #$0f
        adda    #'0
        cmpa    #'9
        bls     putc
        adda    #'A-'9-1        the letters follow a gap
        bra     putc

*
* get_addr: a blank, then four digits into cur_addr.
* Carry set: not a hex digit.
*
get_addr bsr    getc_echo
        bsr     get_byte
        bcs     ga_end
        staa    cur_addr
        bsr     get_byte
        bcs     ga_end
        staa    cur_addr+1
ga_end  rts

*
* get_byte: two hex digits into A; carry set when either is not
* a hex digit.
*
get_byte bsr    get_digit
        bcs     gb_end
        asla
        asla
        asla
        asla
        staa    nibble
        bsr     get_digit
        bcs     gb_end
        oraa    nibble
gb_end  rts

get_digit bsr   getc_echo
        bsr     to_upper
        suba    #'0
        bcs     gd_bad          below '0'
        cmpa    #9
        bls     gd_good
        suba    #'A-'9-1
        cmpa    #10
        bcs     gd_bad          between '9' and 'A'
        cmpa    #15
        bhi     gd_bad
gd_good clc
        rts
gd_bad  sec
        rts

*
* to_upper: a to z become A to Z; A is otherwise kept.
*
to_upper cmpa   #'a
        bcs     tu_end
        cmpa    #'z
        bhi     tu_end
        suba    #'a-'A
tu_end  rts

        opt     c
*
* delay: B times about 1 ms at 1 MHz. The listing shows the cycles
* of each instruction: 2 + 125 * (2 + 2 + 4) = 1002 for one count.
*
delay   ldaa    #125
dly_loop nop
        deca
        bne     dly_loop
        decb
        bne     delay
        rts
        opt     noc

        page
        ttl     Messages
        org     msg_start

banner  fcb     cr,lf
        fcc     "Serial monitor 1.0"
        fcb     cr,lf,eos
prompt  fcb     cr,lf
        fcc     "> "
        fcb     eos
what    fcc     " ?"
        fcb     eos
no_ram  fcc     " no RAM"
        fcb     eos
loading fcb     cr,lf
        fcc     "Send S-records"
        fcb     cr,lf,eos
loaded  fcb     cr,lf
        fcc     "Records loaded: "
        fcb     eos
bad_sums fcc    ", bad checksums: "
        fcb     eos
help    fcb     cr,lf
        fcc     "D aaaa  dump memory"
        fcb     cr,lf
        fcc     "M aaaa  change memory"
        fcb     cr,lf
        fcc     "G aaaa  call a program"
        fcb     cr,lf
        fcc     "L       load S-records"
        fcb     cr,lf
        fcc     "H, ?    this list"
        fcb     cr,lf,eos
swi_msg fcb     cr,lf
        fcc     "SWI at "
        fcb     eos

        page
        ttl     Interrupts and vectors
        org     isr_start
*
* IRQ and NMI are not used; SWI stops a loaded program.
*
irq_isr rti
nmi_isr rti
* The SWI frame from the stack pointer up: CC, B, A, X (2), PC (2).
swi_isr tsx
        ldx     5,x
        stx     cur_addr
        ldx     #swi_msg
        jsr     puts
        ldx     #cur_addr
        jsr     put_word
        jmp     warm

        org     vec_start
        fdb     irq_isr
        fdb     swi_isr
        fdb     nmi_isr
        fdb     reset

        end     reset           ; start at the reset routine
