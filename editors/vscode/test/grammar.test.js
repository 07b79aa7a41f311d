// The TextMate grammars as an editor runs them: a sample of each token kind
// of the mission language and of IFF source text gets its scope.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const root = path.join(__dirname, '..');
const grammars = {
  'source.vexmar': 'syntaxes/vexmar.tmLanguage.json',
  'source.vexmar-iff': 'syntaxes/vexmar-iff.tmLanguage.json',
};

async function registry() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  return new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) => {
      const file = grammars[scope];
      if (!file) return null;
      const full = path.join(root, file);
      return textmate.parseRawGrammar(fs.readFileSync(full, 'utf8'), full);
    },
  });
}

// The innermost scope of the token that holds the text (its first match on the line).
function scopeOf(grammar, lines, lineNo, text) {
  let state = textmate.INITIAL;
  for (let i = 0; i <= lineNo; ++i) {
    const r = grammar.tokenizeLine(lines[i], state);
    state = r.ruleStack;
    if (i !== lineNo) continue;
    const at = lines[i].indexOf(text);
    assert.ok(at >= 0, text + ' is on line ' + i);
    const token = r.tokens.find((t) => t.startIndex <= at && at < t.endIndex);
    return token.scopes[token.scopes.length - 1];
  }
}

function check(grammar, source, cases) {
  const lines = source.split('\n');
  for (const [line, text, scope] of cases) {
    assert.equal(scopeOf(grammar, lines, line, text), scope, `"${text}" on line ${line}`);
  }
}

async function run() {
  const reg = await registry();
  const mission = await reg.loadGrammar('source.vexmar');
  check(
    mission,
    [
      'mission demo; // the header',
      '#include std;',
      'const LIMIT = $1F, RATE = 1.5e3;',
      'var kills;',
      'function Main;',
      'begin',
      '  /* block',
      '     comment */ if kills >= LIMIT then Wait("nav 1", 2);',
      'end;',
      'object Nav1 as NAVPOINT',
      '  x: 0;',
      'end;',
    ].join('\n'),
    [
      [0, 'mission', 'keyword.other.declaration.vexmar'],
      [0, 'demo', 'entity.name.function.vexmar'],
      [0, '// the', 'comment.line.double-slash.vexmar'],
      [1, 'include', 'keyword.control.directive.vexmar'],
      [2, 'const', 'storage.type.vexmar'],
      [2, '$1F', 'constant.numeric.hex.vexmar'],
      [2, '1.5e3', 'constant.numeric.decimal.vexmar'],
      [4, 'Main', 'entity.name.function.vexmar'],
      [5, 'begin', 'keyword.control.vexmar'],
      [6, 'block', 'comment.block.vexmar'],
      [7, 'comment', 'comment.block.vexmar'],
      [7, 'if', 'keyword.control.vexmar'],
      [7, '>=', 'keyword.operator.vexmar'],
      [7, 'Wait', 'entity.name.function.call.vexmar'],
      [7, 'nav 1', 'string.quoted.double.vexmar'],
      [10, 'x', 'variable.other.property.vexmar'],
    ],
  );
  // An iff unit: the header in the mission language, its body IFF source text.
  check(mission, 'iff "h.iff"\n{\n  FORM "TEST"\n  {\n    CHUNK "DATA" { long $10 }\n  }\n}', [
    [0, 'iff', 'keyword.other.unit.vexmar'],
    [2, 'FORM', 'keyword.other.block.vexmar-iff'],
    [4, 'long', 'storage.type.value.vexmar-iff'],
  ]);

  const iff = await reg.loadGrammar('source.vexmar-iff');
  check(
    iff,
    [
      'IFF "m.mis" // output',
      '{',
      '  const LIMIT = 5',
      '  form "MISN"',
      '  {',
      '    chunk "FUNC" { wcp_asm { movc v3, -12 call Wait } }',
      '    chunk $1234 { float 1.5 crc32 Main cstring "text" }',
      '  }',
      '}',
    ].join('\n'),
    [
      [0, 'IFF', 'keyword.other.block.vexmar-iff'],
      [0, 'm.mis', 'string.quoted.double.vexmar-iff'],
      [0, '// output', 'comment.line.double-slash.vexmar-iff'],
      [1, '{', 'punctuation.section.block.vexmar-iff'],
      [2, 'const', 'keyword.other.block.vexmar-iff'],
      [3, 'form', 'keyword.other.block.vexmar-iff'],
      [5, 'wcp_asm', 'storage.type.value.vexmar-iff'],
      [5, 'movc', 'keyword.other.instruction.vexmar-iff'],
      [5, 'v3', 'variable.language.register.vexmar-iff'],
      [5, '-12', 'constant.numeric.decimal.vexmar-iff'],
      [6, '$1234', 'constant.numeric.hex.vexmar-iff'],
      [6, 'crc32', 'storage.type.value.vexmar-iff'],
    ],
  );
}

run()
  .then(() => console.log('grammars: ok'))
  .catch((e) => {
    console.error(e);
    process.exit(1);
  });
