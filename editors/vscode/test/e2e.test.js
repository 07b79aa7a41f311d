// Drives vexmar-lsp as an editor does, through the protocol client library:
// initialize, a mission with an error, its diagnostic at the right range, a
// fix that clears it, hover, completion, signature help, a definition in an
// included unit, document symbols, shutdown and exit.
// Usage: node e2e.test.js PATH-TO-vexmar-lsp
const assert = require('node:assert/strict');
const cp = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const server = process.argv[2] || process.env.VEXMAR_LSP;
assert.ok(server, 'the server program is the first argument');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexmar-lsp-e2e-'));
const lib = path.join(dir, 'lib.pas');
const main = path.join(dir, 'm.pas');
fs.writeFileSync(lib, 'unit lib;\n\nfunction Helper(a, b);\nbegin\n  result := a + b;\nend;\n');
const broken =
  'mission m;\n#include lib;\nconst LIMIT = 5;\nvar kills;\nfunction Main;\nbegin\n  kills := Helper(LIMIT, 2);\n  bogus := 1;\nend;\n';
const mainUri = pathToFileURL(main).href;
const libUri = pathToFileURL(lib).href;

function withTimeout(promise, what, ms = 10000) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('timed out waiting for ' + what)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function run() {
  const child = cp.spawn(server, ['--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  const published = [];
  let notify = () => {};
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
    published.push(params);
    notify();
  });
  connection.listen();
  // The next diagnostics of a document that satisfy a test.
  const diagnostics = (uri, test) =>
    withTimeout(
      new Promise((resolve) => {
        let seen = 0;
        const look = () => {
          for (; seen < published.length; ++seen) {
            const p = published[seen];
            if (p.uri === uri && test(p.diagnostics)) return resolve(p.diagnostics);
          }
        };
        notify = look;
        look();
      }),
      'diagnostics of ' + uri,
    );

  const init = await connection.sendRequest(lsp.InitializeRequest.type, {
    processId: process.pid,
    rootUri: pathToFileURL(dir).href,
    capabilities: {},
    initializationOptions: { searchPaths: [], defines: ['EDITOR'] },
  });
  assert.equal(init.capabilities.textDocumentSync.change, lsp.TextDocumentSyncKind.Incremental);
  assert.equal(init.serverInfo.name, 'vexmar-lsp');
  await connection.sendNotification(lsp.InitializedNotification.type, {});

  await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
    textDocument: { uri: mainUri, languageId: 'vexmar', version: 1, text: broken },
  });
  const errors = await diagnostics(mainUri, (d) => d.length > 0);
  const error = errors.find((d) => d.severity === lsp.DiagnosticSeverity.Error);
  assert.ok(error, JSON.stringify(errors));
  assert.deepEqual(error.range, { start: { line: 7, character: 2 }, end: { line: 7, character: 7 } });
  assert.match(error.message, /BOGUS/);

  // The fix: "bogus" becomes "kills", an edit of the range only.
  await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: { uri: mainUri, version: 2 },
    contentChanges: [{ range: error.range, text: 'kills' }],
  });
  await diagnostics(mainUri, (d) => d.every((x) => x.severity !== lsp.DiagnosticSeverity.Error));

  const at = (line, character) => ({ textDocument: { uri: mainUri }, position: { line, character } });
  const hover = await connection.sendRequest(lsp.HoverRequest.type, at(6, 20));
  assert.equal(hover.contents.value, 'const limit = 5 - m.pas (3)');

  const completion = await connection.sendRequest(lsp.CompletionRequest.type, at(6, 4));
  const helper = completion.items.find((i) => i.label === 'Helper');
  assert.ok(helper, 'Helper is offered');
  assert.equal(helper.insertText, 'Helper(${1:a}, ${2:b})');
  assert.equal(helper.insertTextFormat, lsp.InsertTextFormat.Snippet);
  assert.ok(completion.items.some((i) => i.label === 'while' && i.kind === lsp.CompletionItemKind.Keyword));

  const signature = await connection.sendRequest(lsp.SignatureHelpRequest.type, at(6, 24));
  assert.equal(signature.signatures[0].label, 'function Helper(a, b)');
  assert.equal(signature.activeParameter, 1);

  const definition = await connection.sendRequest(lsp.DefinitionRequest.type, at(6, 12));
  assert.equal(definition.uri, libUri);
  assert.equal(definition.range.start.line, 2);

  const symbols = await connection.sendRequest(lsp.DocumentSymbolRequest.type, { textDocument: { uri: mainUri } });
  assert.deepEqual(
    symbols.map((s) => [s.name, s.kind]),
    [
      ['kills', lsp.SymbolKind.Variable],
      ['LIMIT', lsp.SymbolKind.Constant],
      ['Main', lsp.SymbolKind.Function],
    ],
  );

  // An unknown request gets the protocol's error, and the server goes on.
  await assert.rejects(connection.sendRequest('vexmar/nothing', {}), (e) => e.code === rpc.ErrorCodes.MethodNotFound);

  await connection.sendRequest(lsp.ShutdownRequest.type);
  await connection.sendNotification(lsp.ExitNotification.type);
  assert.equal(await withTimeout(exited, 'the server to exit'), 0);
  connection.dispose();
}

// Bytes that no client library would send: a header without a usable
// length and a body that is no JSON each get the protocol's parse error, and
// the stream goes on with the next message.
async function rawFraming() {
  const child = cp.spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  let out = '';
  child.stdout.on('data', (d) => (out += d.toString('utf8')));
  const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  child.stdin.write('Content-Length: many\r\n\r\n');
  child.stdin.write(frame('{"jsonrpc":"2.0","id":1,"method":'));
  child.stdin.write(frame('{"jsonrpc":"2.0","id":2,"method":"initialize","params":{}}'));
  child.stdin.end(frame('{"jsonrpc":"2.0","method":"exit"}'));
  assert.equal(await withTimeout(exited, 'the server to exit after raw input'), 1); // exit without shutdown
  const bodies = out.split(/Content-Length: \d+\r\n\r\n/).filter((b) => b).map((b) => JSON.parse(b));
  assert.deepEqual(
    bodies.map((b) => (b.error ? b.error.code : b.result ? 'result' : '?')),
    [rpc.ErrorCodes.ParseError, rpc.ErrorCodes.ParseError, 'result'],
  );
  assert.equal(bodies[2].id, 2);
}

run()
  .then(rawFraming)
  .then(() => {
    fs.rmSync(dir, { recursive: true, force: true });
    console.log('vexmar-lsp end-to-end: ok');
  })
  .catch((e) => {
    console.error(e);
    process.exit(1);
  });
