// The shipped examples, bundled into the page so that a visitor can start
// from one: each with its program, its sources in command-line order, the
// files they include (loaded too, but not named on the command line) and the
// option words it needs.
import acia from '../../examples/target_a/acia.inc';
import arith16 from '../../examples/target_a/arith16.asm';
import greeting from '../../examples/target_a/greeting.asm';
import hexout from '../../examples/target_a/hexout.asm';
import monitor from '../../examples/target_a/monitor.asm';
import romsum from '../../examples/target_a/romsum.asm';
import ticker from '../../examples/target_a/ticker.asm';
import ticker_slow from '../../examples/target_a/ticker_slow.asm';
import tour from '../../examples/target_a/tour.asm';
import keypad from '../../examples/target_b/keypad.asm';

export const examples = [
    { title: 'ROM monitor (target A)', target: 'asm-a', files: [['monitor.asm', monitor]] },
    { title: 'Every directive (target A)', target: 'asm-a', files: [['tour.asm', tour]] },
    { title: 'Sixteen-bit arithmetic (target A)', target: 'asm-a', files: [['arith16.asm', arith16]] },
    {
        title: 'ROM checksum, two sources (target A)',
        target: 'asm-a',
        files: [
            ['romsum.asm', romsum],
            ['hexout.asm', hexout],
        ],
    },
    {
        title: 'Ticker with an include file (target A)',
        target: 'asm-a',
        files: [['ticker.asm', ticker]],
        includes: [['acia.inc', acia]],
    },
    {
        title: 'Ticker at 2400 baud, d=SLOW (target A)',
        target: 'asm-a',
        files: [['ticker_slow.asm', ticker_slow]],
        includes: [
            ['ticker.asm', ticker],
            ['acia.inc', acia],
        ],
        options: ['d=SLOW'],
    },
    {
        title: 'Macros, local labels, long names, strings and shifts (target A)',
        target: 'asm-a',
        files: [['greeting.asm', greeting]],
    },
    { title: 'Keypad scanner (target B)', target: 'asm-b', files: [['keypad.asm', keypad]] },
].map((example) => ({ includes: [], options: [], ...example }));
