" The syntax items asm-a and asm-b share: the fields of a line, the
" directives, operands and comments.  Each syntax file calls crossasm#syntax()
" and then adds its target's mnemonics to crossasmMnemonic (instructions that
" read an operand) and crossasmInherent (those that read none).

let s:cpo_save = &cpo
set cpo&vim

function crossasm#syntax() abort
  syntax case ignore
  " The mnemonic field runs up to a blank, a tab or ';', so every other
  " character is part of the word: in "ldaa,x" there is no mnemonic.
  syntax iskeyword 33-58,60-255

  " A '*' or ';' in the first column makes the whole line a comment; a label
  " is everything else that starts in the first column, up to a blank, a tab
  " or ';'.  The mnemonic field follows the label or the indent.
  syntax match crossasmLineComment "^[*;].*"
  syntax match crossasmLabel "^[^ \t;*][^ \t;]*" nextgroup=@crossasmField skipwhite
  syntax match crossasmIndent "^[ \t]\+" nextgroup=@crossasmField
  syntax cluster crossasmField contains=crossasmMnemonic,crossasmInherent,
        \crossasmDirective,crossasmFccDirective,crossasmTextDirective,
        \crossasmIncludeDirective,crossasmUnknown
  syntax match crossasmComment ";.*"

  " An unknown word in the mnemonic field (an error for the assembler) is
  " still followed by what looks like an operand.
  syntax match crossasmUnknown "[^ \t;]\+" contained nextgroup=crossasmOperand skipwhite

  syntax keyword crossasmDirective contained nextgroup=crossasmOperand skipwhite
        \ bsz end equ fcb fdb fill ifdef ifeq ifge ifgt ifle iflt ifndef ifne opt
        \ org rmb zmb
  " Title and page directives, ELSE, ENDC, MACRO and ENDM ignore their
  " operand; a MACRO line's label names the macro.
  syntax keyword crossasmTextDirective contained nextgroup=crossasmTrailer skipwhite
        \ else endc endm macro nam name pag page spc ttl
  " INCLUDE's file name is plain up to a blank or ';', or between double
  " quotes, which allow blanks.
  syntax keyword crossasmIncludeDirective contained nextgroup=crossasmFileName skipwhite
        \ include
  syntax match crossasmFileName "\"[^\"]*\"\=\|[^ \t;]\+" contained
        \ nextgroup=crossasmTrailer skipwhite
  " FCC's operand is a string whose first character is its delimiter.
  syntax keyword crossasmFccDirective contained nextgroup=crossasmString skipwhite fcc
  syntax region crossasmString start="\z([^ \t;]\)" end="\z1\|$" contained oneline
        \ nextgroup=crossasmTrailer skipwhite

  " The operand ends at a blank, a tab or ';' (blanks after a comma belong
  " to the next item); everything after it is comment.  A character constant
  " may be a blank or ';' itself, and a string of an FCB list holds blanks
  " and semicolons.
  syntax match crossasmOperand !\%("\%([^"\\]\|\\.\)*"\=\|'\%(.'\=\)\=\|,[ \t]*\|[^ \t;'"]\)\+!
        \ contained
        \ contains=crossasmSymbol,crossasmNumber,crossasmChar,crossasmImmediate,crossasmQuoted,
        \crossasmLocalLabel,crossasmParameter
        \ nextgroup=crossasmTrailer skipwhite
  syntax match crossasmTrailer ".\+" contained

  " Terms; parentheses and the shift operators stay plain.  A symbol is
  " matched whole so that its digits are no number; '%' starts a binary
  " number only where a term starts, elsewhere it is the remainder operator.
  " In a string a backslash takes the character after it, so \" does not
  " end it.
  syntax match crossasmSymbol "[a-z_.][a-z0-9_.$]*" contained
  syntax match crossasmNumber "[0-9]\+" contained
  syntax match crossasmNumber "\$\x*" contained
  syntax match crossasmNumber "@[0-7]*" contained
  syntax match crossasmNumber "\%([-+*/&%|^#,<>([ \t]\)\@1<=%[01]*" contained
  syntax match crossasmChar "'\%(.'\=\)\=" contained
  syntax match crossasmQuoted !"\%([^"\\]\|\\.\)*"\=! contained
  " A local label (1$ to 99999$) is no number: defined after the numbers, it
  " wins where both start.  In a macro's body \1 to \9, \# and \@ stand for
  " what each expansion puts there.
  syntax match crossasmLocalLabel "[0-9]\{1,5}\$" contained
  syntax match crossasmParameter "\\[1-9#@]" contained
  syntax match crossasmImmediate "#" contained

  highlight default link crossasmLineComment Comment
  highlight default link crossasmComment Comment
  highlight default link crossasmTrailer Comment
  highlight default link crossasmLabel Identifier
  highlight default link crossasmMnemonic Statement
  highlight default link crossasmInherent Statement
  highlight default link crossasmDirective PreProc
  highlight default link crossasmTextDirective PreProc
  highlight default link crossasmFccDirective PreProc
  highlight default link crossasmIncludeDirective PreProc
  highlight default link crossasmFileName String
  highlight default link crossasmString String
  highlight default link crossasmQuoted String
  highlight default link crossasmNumber Number
  highlight default link crossasmChar Character
  highlight default link crossasmImmediate Special
  highlight default link crossasmLocalLabel Identifier
  highlight default link crossasmParameter Macro
endfunction

let &cpo = s:cpo_save
unlet s:cpo_save
