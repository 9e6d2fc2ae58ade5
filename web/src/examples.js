// The shipped examples, bundled into the page so that a visitor can start
// from one: each with its program and its sources in command-line order.
import arith16 from '../../examples/target_a/arith16.asm';
import hexout from '../../examples/target_a/hexout.asm';
import monitor from '../../examples/target_a/monitor.asm';
import romsum from '../../examples/target_a/romsum.asm';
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
    { title: 'Keypad scanner (target B)', target: 'asm-b', files: [['keypad.asm', keypad]] },
];
