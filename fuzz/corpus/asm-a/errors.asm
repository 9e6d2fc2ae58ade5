* lines that exercise the diagnostics
a_label_that_is_far_too_long nop
	frobnicate 1
	ldaabcdefghij 5
1bad	nop
dup	nop
dup	nop
	staa #5
	ldaa 5,y
	ldaa 300,x
	fcb 256,<256,-1,1 ,2
	fcc abc
	fcc
	fill $ff 3
	opt l2,nol,c,noc,contc,s,cre,
	equ 5
	ldaa 1/0+5
	ldaa -#-5
	ldaa 'A'+''
	ldaa (1+2)
	ldaa 5+ 3
	bra *+200
	zmb 100
	end start junk
