" Vim compiler file
" Compiler:	asm-b, the two-pass cross-assembler for target B
"
" Use with :compiler asm-b, then :make to assemble the current file.  Extra
" source files go after :make (:make lib.asm); the first file names the
" object file.  For a program whose main file is not the current buffer, set
" the whole command:  :setlocal makeprg=asm-b\ main.asm\ lib.asm\ -\ nol\ gnu

if exists("current_compiler")
  finish
endif
let current_compiler = "asm-b"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" Diagnostics in the form of the GNU tools (gnu), on standard error, once each;
" unlike the fixed form it ends the file name at a colon, so names with blanks
" are read whole.  The listing is switched off (nol), so the quickfix list
" holds only diagnostics.
CompilerSet makeprg=asm-b\ %:S\ $*\ -\ nol\ gnu

" Both forms are read, so that a makeprg set by hand without gnu works too.
" The gnu form: "FILE:LINE: error: MESSAGE" (warning, note likewise), and for
" no line "asm-b: error: MESSAGE" and "asm-b: fatal error: MESSAGE".  The
" fixed form, on standard output: "  FILE,LINE:  Error -> MESSAGE" and
" "  FILE,LINE:  Warning --- MESSAGE"; the two leading blanks are written as
" [ ] because blanks after a comma in 'errorformat' are skipped, and its file
" names end at the first blank.  %t takes the first letter of the kind.  Every
" other line (listing, NOTE lines of the fixed form, tables, counts) is
" dropped.
CompilerSet errorformat=
      \%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%f:%l:\ %tote:\ %m,
      \%[\ ]%[\ ]%f\\,%l:\ \ %trror\ ->\ %m,
      \%[\ ]%[\ ]%f\\,%l:\ \ %tarning\ ---\ %m,
      \asm-b:\ fatal\ %trror:\ %m,
      \asm-b:\ %trror:\ %m,
      \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
