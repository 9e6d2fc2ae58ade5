" Vim syntax file
" Language:	asm-a, the assembler language of target A
" No file name selects it: pick it with ":set filetype=asm-a", in a modeline
" or an autocmd (see the README).

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

call crossasm#syntax()

" The instructions that read an operand, and those that read none: on their
" line everything after the mnemonic is comment.
syntax keyword crossasmMnemonic contained nextgroup=crossasmOperand skipwhite
      \ adca adcb adda addb addd anda andb asl asr bcc bcs beq bge bgt bhi bhs
      \ bita bitb ble blo bls blt bmi bne bpl bra brn bsr bvc bvs clr cmpa cmpb
      \ com cpx dec eora eorb inc jmp jsr ldaa ldab ldd lds ldx lsl lsr neg oraa
      \ orab rol ror sbca sbcb staa stab std sts stx suba subb subd tst
syntax keyword crossasmInherent contained nextgroup=crossasmTrailer skipwhite
      \ aba abx asla aslb asld asra asrb cba clc cli clra clrb clv coma comb daa
      \ deca decb des dex inca incb incrb ins inx lsla lslb lsld lsra lsrb lsrd
      \ mul nega negb nop psha pshb pshx pula pulb pulx rola rolb rora rorb rti
      \ rts sba sec sei sev swi tab tap tba tpa tsta tstb tsx txs wai

let b:current_syntax = "asm-a"

let &cpo = s:cpo_save
unlet s:cpo_save
