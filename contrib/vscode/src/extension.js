// Starts the language server, `asm-a --lsp` and `asm-b --lsp`, for the
// documents of each language, when the program is found at the path the
// settings give or on PATH; without it the extension still brings the
// grammars and the problem matchers.
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

const languages = [
  { id: 'asm-a', pathSetting: 'asmAPath' },
  { id: 'asm-b', pathSetting: 'asmBPath' },
];

const clients = [];

// The configured program if it exists, else the first of that name on PATH.
function findProgram(configured, name) {
  if (configured) return fs.existsSync(configured) ? configured : null;
  const file = process.platform === 'win32' ? `${name}.exe` : name;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    if (!folder) continue;
    const candidate = path.join(folder, file);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (notThere) {
      // the next folder
    }
  }
  return null;
}

// What the server reads from the settings: the programs of several sources
// and the option words of a document assembled alone.
function serverSettings() {
  const config = vscode.workspace.getConfiguration('asm');
  return { programs: config.get('programs', []), words: config.get('words', []) };
}

function activate(context) {
  const config = vscode.workspace.getConfiguration('asm');
  for (const language of languages) {
    const program = findProgram(config.get(language.pathSetting, ''), language.id);
    if (!program) continue;
    const client = new LanguageClient(
      language.id,
      `${language.id} language server`,
      { command: program, args: ['--lsp'] },
      {
        documentSelector: [{ language: language.id }],
        initializationOptions: serverSettings(),
        synchronize: { configurationSection: 'asm' },
      },
    );
    clients.push(client);
    client.start();
  }
  context.subscriptions.push({ dispose: deactivate });
}

function deactivate() {
  return Promise.all(clients.splice(0).map((client) => client.stop()));
}

module.exports = { activate, deactivate, findProgram };
