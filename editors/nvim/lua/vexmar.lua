-- Neovim's built-in client for mission units: `.pas` files get the file type
-- "vexmar" and are attached to one vexmar-lsp per session.
--   require('vexmar').setup({ cmd = { 'vexmar-lsp' }, searchPaths = {}, defines = {} })
-- Works from Neovim 0.7 on.
local M = {}

local client_id

local function attach(buf, opts)
  if not (client_id and vim.lsp.get_client_by_id(client_id)) then
    client_id = vim.lsp.start_client({
      name = 'vexmar',
      cmd = opts.cmd or { 'vexmar-lsp' },
      root_dir = vim.fn.getcwd(),
      init_options = { searchPaths = opts.searchPaths or {}, defines = opts.defines or {} },
    })
  end
  if client_id then
    vim.lsp.buf_attach_client(buf, client_id)
  end
end

function M.setup(opts)
  opts = opts or {}
  local group = vim.api.nvim_create_augroup('vexmar', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
    group = group,
    pattern = '*.pas',
    callback = function(args)
      vim.bo[args.buf].filetype = 'vexmar'
    end,
  })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'vexmar',
    callback = function(args)
      attach(args.buf, opts)
    end,
  })
end

return M
