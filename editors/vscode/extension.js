// Starts vexmar-lsp for mission units and hands it the workspace settings.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function settings() {
  const config = vscode.workspace.getConfiguration('vexmar');
  return { searchPaths: config.get('searchPaths', []), defines: config.get('defines', []) };
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('vexmar').get('server.path', 'vexmar-lsp');
  client = new LanguageClient(
    'vexmar',
    'Vexmar',
    { command, args: ['--stdio'] },
    {
      documentSelector: [{ scheme: 'file', language: 'vexmar' }],
      initializationOptions: settings(),
      synchronize: { configurationSection: 'vexmar' },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
