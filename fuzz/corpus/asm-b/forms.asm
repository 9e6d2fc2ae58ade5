* every target B form
	lda #5
	lda $10
	lda x
	lda $83
	sta y
	inc x
	dec $83
	add x
	inc a
	lda [x]
	lda [y
	lda ,y
	lda [$10]
	sta #5
	bne *
	beq *+16
	beq *-15
	beq *+17
	bset 3,$10
	bclr 8,$10
	brset 0,$10,*
	brclr 7,x,*+3
	bam *
	bap *+200
	clrx
	clry
	ldyi #$12
	ldxi $12
	mvi $20,5
	mvi $20 5
	jmp $123
	jsr $1234
	inc later
later	equ $81
x	nop
	end
