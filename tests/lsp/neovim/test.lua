-- The language server in Neovim 0.7, headless: diagnostics, hover, a quick fix, formatting, and the file saved.
-- Run as: VORNELIK_ENCODE=... VORNELIK_WORK=... nvim --headless --clean -c 'luafile test.lua'
local encode = assert(os.getenv('VORNELIK_ENCODE'), 'VORNELIK_ENCODE names vornelik-encode')
local work = assert(os.getenv('VORNELIK_WORK'), 'VORNELIK_WORK names a folder to write in')
local patience = tonumber(os.getenv('VORNELIK_LSP_PATIENCE_MS') or '20000')

local failures = 0
local function check(ok, what, detail)
  io.stdout:write((ok and 'ok - ' or 'not ok - ') .. what .. (ok and '' or ('\n  ' .. vim.inspect(detail))) .. '\n')
  if not ok then failures = failures + 1 end
  return ok
end

local function finish()
  io.stdout:write(string.format('%d failed\n', failures))
  if failures == 0 then vim.cmd('qall!') else vim.cmd('cquit 1') end
end

local function main()
  -- A long comment puts an emoji before a literal: four bytes in the buffer,
  -- two UTF-16 units in the server's ranges.
  local lines = {
    'local Ж = "Привет" -- comment',
    '--[[😀 ё]] x = \'Я\' .. "ok"',
    'y = "\\207\\240\\232\\226\\229\\242"',
    'z = [[',
    'Пока]]',
  }
  vim.fn.mkdir(work, 'p')
  local file = work .. '/quest.lua'
  local original = table.concat(lines, '\n') .. '\n'
  local handle = assert(io.open(file, 'wb'))
  handle:write(original)
  handle:close()

  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buffer = vim.api.nvim_get_current_buf()

  local client = vim.lsp.start_client({
    name = 'vornelik',
    cmd = { encode, '--lsp' },
    root_dir = work,
    on_exit = function(code) if code ~= 0 then io.stdout:write('the server ended with status ' .. code .. '\n') end end,
  })
  check(client ~= nil, 'start_client starts the server')
  vim.lsp.buf_attach_client(buffer, client)

  -- Where a piece of text is in the buffer, in bytes as Neovim counts them.
  local function place(line, piece)
    local from = string.find(lines[line + 1], piece, 1, true)
    assert(from, piece .. ' is on line ' .. line)
    return from - 1, from - 1 + #piece
  end

  local function wait_for_diagnostics(count)
    vim.wait(patience, function() return #vim.diagnostic.get(buffer) >= count end, 50)
    local found = vim.diagnostic.get(buffer)
    table.sort(found, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
    return found
  end

  local expected = {
    { code = 'code-non-ascii', line = 0, piece = 'Ж' },
    -- A literal to escape: all of it, its quotes or brackets included.
    { code = 'needs-escape', line = 0, piece = '"Привет"' },
    { code = 'needs-escape', line = 1, piece = "'Я'" },
    { code = 'needs-escape', line = 3, col = 4, end_line = 4, end_col = #'Пока]]' },
  }
  local diagnostics = wait_for_diagnostics(#expected)
  check(#diagnostics == #expected, 'one diagnostic for each fault', diagnostics)
  for i, want in ipairs(expected) do
    local got = diagnostics[i] or {}
    local col, end_col = want.col, want.end_col
    if want.piece then col, end_col = place(want.line, want.piece) end
    local end_line = want.end_line or want.line
    check(got.code == want.code and got.source == 'vornelik' and got.lnum == want.line and got.col == col
          and got.end_lnum == end_line and got.end_col == end_col,
          string.format('%s at line %d, bytes %d..%d', want.code, want.line, col, end_col), got)
  end

  local function request(method, params)
    local answers = vim.lsp.buf_request_sync(buffer, method, params, patience) or {}
    local answer = answers[client] or {}
    if answer.err ~= nil then check(false, method .. ' answers without error', answer.err) end
    return answer.result
  end

  local function hover_at(line, piece, into)
    local col = place(line, piece)
    vim.api.nvim_win_set_cursor(0, { line + 1, col + into })
    local result = request('textDocument/hover', vim.lsp.util.make_position_params())
    if not result then return '' end
    local contents = result.contents
    return type(contents) == 'table' and (contents.value or vim.inspect(contents)) or tostring(contents)
  end

  local raw = hover_at(0, '"Привет"', #'"Пр')
  check(raw:find('Привет', 1, true) and raw:find('\\207\\240\\232\\226\\229\\242', 1, true),
        'hover on a Russian literal shows it and its escapes', raw)
  local escaped = hover_at(2, '\\207', 1)
  check(escaped:find('Привет', 1, true) ~= nil, 'hover on escapes shows the text', escaped)
  check(hover_at(0, 'local', 1) == '', 'no hover in code')

  -- The quick fix for the literal after the emoji, as `:lua vim.lsp.buf.code_action()` asks for it.
  vim.api.nvim_win_set_cursor(0, { 2, (place(1, "'Я'")) + 1 })
  local params = vim.lsp.util.make_range_params()
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buffer) }
  local actions = request('textDocument/codeAction', params) or {}
  local fix = actions[1] or {}
  check(fix.kind == 'quickfix' and fix.edit ~= nil, 'the quick fix comes first, with its edit', actions)
  if fix.edit then
    vim.lsp.util.apply_workspace_edit(fix.edit, 'utf-16')
    local line = vim.api.nvim_buf_get_lines(buffer, 1, 2, true)[1]
    check(line == '--[[😀 ё]] x = \'\\223\' .. "ok"', 'the quick fix escapes that literal alone', line)
  end

  vim.lsp.buf.formatting_sync(nil, patience)
  vim.cmd('silent write')

  local written = assert(io.open(file, 'rb')):read('*a')
  local copy = work .. '/original.lua'
  handle = assert(io.open(copy, 'wb'))
  handle:write(original)
  handle:close()
  -- Standard output alone: the filter's warning about the Cyrillic in code goes to standard error.
  local reference = vim.fn.system(vim.fn.shellescape(encode) .. ' --lua --from utf-8 --to utf-8 '
                                  .. vim.fn.shellescape(copy) .. ' 2>/dev/null')
  check(vim.v.shell_error == 0, 'the filter accepts the original', reference)
  check(written == reference, 'the bytes on disk are what --lua writes', { written = written, reference = reference })

  -- Once escaped, only the Cyrillic in code is left.
  vim.wait(patience, function() return #vim.diagnostic.get(buffer) == 1 end, 50)
  local left = vim.diagnostic.get(buffer)
  check(#left == 1 and left[1].code == 'code-non-ascii', 'after formatting, only Cyrillic in code is reported', left)

  vim.lsp.stop_client(client)
  vim.wait(patience, function() return vim.lsp.get_client_by_id(client) == nil end, 50)
end

-- A Lua error must end Neovim too, or it would wait headless for ever.
local ok, fault = pcall(main)
check(ok, 'the test ran to its end', fault)
finish()
