* TICKER at 2400 baud: ticker.asm whole, built with the option word d=SLOW,
* which chooses the ACIA's slower clock divider in acia.inc. A file of its
* own, as an object file is named after the first source:
*   asm-a ticker_slow.asm - d=SLOW   writes ticker_slow.s19

        include ticker.asm
