start	ldaa #$12
	staa $10
	ldx #$1234
loop	bra loop
	jsr sub
	fcb 1,2,3
	fcc /Hello/
sub	rts
	end start
