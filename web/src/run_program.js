// One run of a program's own main in a new WebAssembly instance, as a shell
// would run it: a command line, a folder holding the given files, and back
// the exit status, the bytes of standard output and standard error, and every
// file the run left in the folder. The page and the Node tests share it.

const work_folder = '/work';

// Every file lives in memory, so none may grow without bound: a write past
// this size fails as it fails past a file size limit of the system (EFBIG),
// and the program reports it, where an image of gigabytes would hang the
// page. The native comparison runs under the same limit.
export const file_size_limit = 256 * 1024 * 1024;
const errno_file_too_large = 22;

function limit_file_sizes(fs) {
    const file_stream = fs.filesystems.MEMFS.ops_table.file.stream;
    const write = file_stream.write;
    file_stream.write = (stream, buffer, offset, length, position, can_own) => {
        if (length > 0 && position >= file_size_limit) throw new fs.ErrnoError(errno_file_too_large);
        const allowed = Math.min(length, file_size_limit - position);
        return write(stream, buffer, offset, allowed, position, can_own);
    };
}

// A growing byte buffer for a standard stream, which the instance hands over
// one byte at a time.
class byte_sink {
    constructor() {
        this.bytes = new Uint8Array(1 << 12);
        this.length = 0;
    }
    push(byte) {
        if (this.length === this.bytes.length) {
            const larger = new Uint8Array(this.bytes.length * 2);
            larger.set(this.bytes);
            this.bytes = larger;
        }
        this.bytes[this.length++] = byte & 0xff; // the instance passes signed bytes
    }
    take() {
        return this.bytes.slice(0, this.length);
    }
}

// name: the program's name, which main sees as argv[0]; factory: its
// emscripten factory; wasm: the module compiled once from its .wasm, which
// every run instantiates anew.
export function program(name, factory, wasm) {
    return { name, factory, wasm };
}

function make_folders(fs, path) {
    let folder = '';
    for (const part of path.split('/').slice(0, -1)) {
        folder += (folder ? '/' : '') + part;
        const full = `${work_folder}/${folder}`;
        if (!fs.analyzePath(full).exists) fs.mkdir(full);
    }
}

function files_below(fs, folder, prefix, found) {
    for (const entry of fs.readdir(folder)) {
        if (entry === '.' || entry === '..') continue;
        const path = `${folder}/${entry}`;
        const mode = fs.stat(path).mode;
        if (fs.isDir(mode)) files_below(fs, path, `${prefix}${entry}/`, found);
        else if (fs.isFile(mode)) found.set(prefix + entry, fs.readFile(path));
    }
}

// files: a Map from a name relative to the run's folder ("lib/io.asm") to its
// bytes (Uint8Array) or text. Gives { status, stdout, stderr, files }, files
// being every file in the folder when the run ended, by the same names. A run
// the instance itself stops (no memory, a trap) rejects with its reason.
export async function run_program(prog, args, files) {
    const stdout = new byte_sink();
    const stderr = new byte_sink();
    const instance = await prog.factory({
        thisProgram: prog.name,
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(prog.wasm, imports).then((made) => receive(made, prog.wasm));
            return {};
        },
        stdin: () => null,
        stdout: (byte) => stdout.push(byte),
        stderr: (byte) => stderr.push(byte),
        // The runtime's own complaints, never the program's output.
        print: () => {},
        printErr: () => {},
        // The end of main unwinds to callMain, which gives the status; the
        // default would end the whole Node process.
        quit: (status, reason) => {
            throw reason;
        },
    });
    const fs = instance.FS;
    limit_file_sizes(fs);
    fs.mkdir(work_folder);
    for (const [name, content] of files) {
        make_folders(fs, name);
        fs.writeFile(`${work_folder}/${name}`, content);
    }
    fs.chdir(work_folder);
    const status = instance.callMain(args);
    const left = new Map();
    files_below(fs, work_folder, '', left);
    return { status, stdout: stdout.take(), stderr: stderr.take(), files: left };
}
