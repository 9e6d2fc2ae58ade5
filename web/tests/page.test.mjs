// The playground in headless Chromium, used as a visitor would: the built
// site served on the loopback address, each shipped example loaded through
// the page's file chooser (or dropped on it), and the listing, the messages
// and every file offered for download held against the native programs run
// on the same files with the same command line.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import puppeteer from 'puppeteer-core';

import {
    assert_same_bytes,
    build_dir,
    example_args,
    example_files,
    example_paths,
    examples,
    run_native,
    site_dir,
} from './support.mjs';

const content_types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
};

function serve_site() {
    const server = http.createServer((request, response) => {
        const wanted = new URL(request.url, 'http://127.0.0.1').pathname;
        const file = path.join(site_dir, wanted === '/' ? 'index.html' : path.normalize(wanted));
        if (!file.startsWith(site_dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': content_types[path.extname(file)] ?? 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server;
let browser;
let page;
let profile;
const page_errors = [];

before(async () => {
    server = await serve_site();
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-chromium-'));
    const args = [
        '--headless',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to start as root, and only then is it left off.
    if (process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM, headless: true, args });
    page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    page.on('pageerror', (error) => page_errors.push(String(error)));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.body.dataset.state === 'idle');
});

after(async () => {
    await browser?.close();
    await new Promise((resolve) => server?.close(resolve));
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// Waits for the run after the last change to have shown its results.
async function results_after(change) {
    const before_run = await page.evaluate(() => Number(document.body.dataset.run ?? 0));
    await change();
    await page.waitForFunction(
        (last) => document.body.dataset.state === 'idle' && Number(document.body.dataset.run) > last,
        {},
        before_run,
    );
    return page.evaluate(async () => {
        const downloads = {};
        for (const link of document.querySelectorAll('#downloads a')) {
            const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
            downloads[link.download] = Array.from(bytes);
        }
        return {
            args: JSON.parse(document.getElementById('command').dataset.args),
            image_args: JSON.parse(document.getElementById('image-command').dataset.args ?? '[]'),
            listing: document.getElementById('listing').textContent,
            messages: [...document.querySelectorAll('#messages li')].map((item) => item.textContent),
            image_messages: document.getElementById('image-messages').textContent,
            downloads,
        };
    });
}

// Each test starts from an empty page: no file, no option words, and no run
// of the emptying still to come, which could be taken for the test's own.
async function start_afresh() {
    while (await page.$('#tabs .tab-close')) await page.click('#tabs .tab-close');
    for (const field of ['#options', '#image-options']) {
        await page.click(field, { clickCount: 3 });
        await page.keyboard.press('Backspace');
    }
    await page.waitForFunction(() => document.body.dataset.state === 'idle');
}

// The page's files by name, each with whether it is named on the command
// line, against those of an example: its sources are, its included files not.
async function assert_files_like(example) {
    const shown = await page.$$eval('#tabs .tab', (tabs) =>
        tabs.map((tab) => [tab.dataset.file, tab.querySelector('input[type=checkbox]').checked]),
    );
    const expected = [
        ...example.sources.map((source) => [path.basename(source), true]),
        ...example.includes.map((file) => [path.basename(file), false]),
    ];
    assert.deepEqual(shown.sort(), expected.sort());
}

function assert_matches_native(shown, target, files) {
    const native = run_native(target, shown.args, files);
    assert_same_bytes(`listing of ${target} ${shown.args.join(' ')}`, Buffer.from(shown.listing, 'latin1'), native.stdout);
    const native_messages = native.stderr.toString('latin1').split('\n').filter((line) => line.length > 0);
    assert.deepEqual(shown.messages, native_messages);
    const object = [...native.files].find(([name]) => name.endsWith('.s19'));
    assert.ok(object, 'the native run wrote an object');
    const image = run_native('srec-bin', shown.image_args, new Map([object]));
    assert.equal(shown.image_messages, image.stdout.toString('latin1') + image.stderr.toString('latin1'));
    const expected = new Map([object, ...[...image.files].filter(([name]) => name.endsWith('.bin'))]);
    assert.deepEqual(Object.keys(shown.downloads).sort(), [...expected.keys()].sort());
    for (const [name, bytes] of expected)
        assert_same_bytes(`download ${name}`, Uint8Array.from(shown.downloads[name]), bytes);
}

// Loaded files are all named on the command line at first; a visitor
// unchecks those that are only included and types the option words.
test('each example loaded through the file chooser gives the native listing and downloads', async (t) => {
    for (const example of examples) {
        await t.test(example_args(example, []).join(' '), async () => {
            await start_afresh();
            await page.select('#target', example.target);
            const input = await page.$('#load');
            let shown = await results_after(() => input.uploadFile(...example_paths(example)));
            const included = example.includes.map((file) => path.basename(file));
            if (included.length > 0)
                shown = await results_after(() =>
                    page.$$eval(
                        '#tabs .tab',
                        (tabs, names) => {
                            for (const tab of tabs)
                                if (names.includes(tab.dataset.file))
                                    tab.querySelector('input[type=checkbox]').click();
                        },
                        included,
                    ),
                );
            if (example.options.length > 0)
                shown = await results_after(() => page.type('#options', example.options.join(' ')));
            await assert_files_like(example);
            assert.deepEqual(shown.args, example_args(example, ['gnu']));
            assert.ok(shown.downloads[example.object], `${example.object} offered`);
            assert.ok(shown.downloads[example.object.replace('.s19', '.bin')], 'its image offered');
            assert_matches_native(shown, example.target, example_files(example));
            if (example.sources[0].endsWith('monitor.asm'))
                await page.screenshot({ path: path.join(build_dir, 'playground.png') });
        });
    }
});

// One entry after another, as a visitor picks them: each replaces the files
// and the option words of the one before.
test("the page's own examples are the shipped ones and assemble as they do", async () => {
    const values = await page.$$eval('#example option', (options) => options.map((option) => option.value));
    assert.equal(values.length, examples.length);
    const offered = new Set();
    await start_afresh();
    for (const value of values) {
        const shown = await results_after(() => page.select('#example', value));
        const example = examples.find((candidate) => isDeepStrictEqual(shown.args, example_args(candidate, ['gnu'])));
        assert.ok(example, `menu entry ${value}: ${shown.args.join(' ')}`);
        assert.ok(!offered.has(example), `menu entry ${value} repeats ${shown.args.join(' ')}`);
        offered.add(example);
        assert.equal(await page.$eval('#target', (target) => target.value), example.target);
        assert.equal(await page.$eval('#options', (field) => field.value), example.options.join(' '));
        await assert_files_like(example);
        assert_matches_native(shown, example.target, example_files(example));
    }
});

test('option words and image options go to the programs', async () => {
    const example = examples.find((candidate) => candidate.sources[0].endsWith('tour.asm'));
    await start_afresh();
    await page.select('#target', example.target);
    const input = await page.$('#load');
    await results_after(() => input.uploadFile(...example_paths(example)));
    await page.type('#options', 'c s');
    const shown = await results_after(() => page.type('#image-options', '--fill 0x00'));
    assert.deepEqual(shown.args, ['tour.asm', '-', 'gnu', 'c', 's']);
    assert.deepEqual(shown.image_args, ['--fill', '0x00', 'tour.s19']);
    assert_matches_native(shown, example.target, example_files(example));
});

test('a file dropped on the editor becomes a source; typing an error marks its line', async () => {
    await start_afresh();
    await page.select('#target', 'asm-a');
    const text = '* dropped\n        org     $e000\nstart   ldaa    #1\n        rts\n';
    await results_after(() =>
        page.evaluate((dropped) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([dropped], 'drop.asm'));
            const target = document.querySelector('#editor .cm-content');
            target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, text),
    );
    const shown_ok = await results_after(() => page.type('#options', ' '));
    assert.deepEqual(shown_ok.args, ['drop.asm', '-', 'gnu']);
    assert_matches_native(shown_ok, 'asm-a', new Map([['drop.asm', text]]));

    // A mnemonic that does not exist, typed at the end of the third line.
    const broken = '* dropped\n        org     $e000\nstart   ldaa    #1\n        frob    2\n        rts\n';
    const shown = await results_after(async () => {
        await page.click('#editor .cm-content');
        await page.evaluate(() => {
            const line = document.querySelectorAll('#editor .cm-line')[2];
            const end = document.createRange();
            end.selectNodeContents(line);
            end.collapse(false);
            const selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(end);
        });
        // One input event, so that no run starts on half of it.
        await page.keyboard.sendCharacter('\n        frob    2');
    });
    const typed = await page.evaluate(() =>
        [...document.querySelectorAll('#editor .cm-line')].map((line) => line.textContent).join('\n'),
    );
    assert.equal(typed, broken);
    const native = run_native('asm-a', shown.args, new Map([['drop.asm', broken]]));
    assert.notEqual(native.status, 0);
    assert_same_bytes('listing with an error', Buffer.from(shown.listing, 'latin1'), native.stdout);
    assert.deepEqual(shown.messages, native.stderr.toString('latin1').split('\n').filter((line) => line));
    assert.ok(shown.messages.some((line) => line.startsWith('drop.asm:4: error:')), shown.messages.join('\n'));
    assert.deepEqual(Object.keys(shown.downloads), [], 'no object after an error');
    const marked_line = await page.evaluate(() => {
        const mark = document.querySelector('#editor .cm-lintRange-error');
        const lines = [...document.querySelectorAll('#editor .cm-line')];
        return mark ? lines.findIndex((line) => line.contains(mark)) + 1 : 0;
    });
    assert.equal(marked_line, 4);
});

test('the page ran without a script error', () => {
    assert.deepEqual(page_errors, []);
});
