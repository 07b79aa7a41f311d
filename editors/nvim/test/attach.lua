-- Headless: open a mission with an error and wait for the server's diagnostic
-- on it. VEXMAR_LSP names the server, VEXMAR_TEST_FILE the mission.
require('vexmar').setup({ cmd = { os.getenv('VEXMAR_LSP') } })
vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('VEXMAR_TEST_FILE')))
local buf = vim.api.nvim_get_current_buf()
local function fail(text)
  io.stderr:write(text .. '\n')
  vim.cmd('cquit 1')
end
if vim.bo[buf].filetype ~= 'vexmar' then
  fail('file type ' .. vim.bo[buf].filetype)
end
local got = vim.wait(20000, function()
  return #vim.diagnostic.get(buf) > 0
end, 50)
if not got then
  fail('no diagnostics arrived')
end
local d = vim.diagnostic.get(buf)[1]
if d.lnum ~= 1 or d.col ~= 8 or d.severity ~= vim.diagnostic.severity.ERROR then
  fail(string.format('diagnostic at %d:%d severity %d: %s', d.lnum, d.col, d.severity, d.message))
end
io.stdout:write('neovim received: ' .. d.message .. '\n')
vim.cmd('qall!')
