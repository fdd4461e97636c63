// A real client: Neovim, started headless with the configuration the README gives, opens a
// source with a mistake and asks for a hover; what it received is written to a file.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace kora::testing {
namespace {

constexpr char kScript[] = R"(
local lines = {}
local published = false
vim.lsp.handlers["textDocument/publishDiagnostics"] = function(_, result)
  for _, d in ipairs(result.diagnostics) do
    table.insert(lines, vim.fn.fnamemodify(vim.uri_to_fname(result.uri), ":t") .. ":" ..
                 (d.range.start.line + 1) .. ": " .. d.message)
  end
  if #result.diagnostics > 0 then published = true end
end
local kora_client
vim.api.nvim_create_autocmd({ "BufReadPost", "BufNewFile" }, {
  pattern = { "*.asm", "*.equ" },
  callback = function(args)
    kora_client = kora_client or vim.lsp.start_client({ name = "kora-lsp", cmd = { KORA_LSP },
                                                        root_dir = vim.fn.getcwd() })
    vim.lsp.buf_attach_client(args.buf, kora_client)
  end,
})
vim.cmd("edit t.asm")
vim.wait(10000, function() return published end)
local answers = vim.lsp.buf_request_sync(0, "textDocument/hover", {
  textDocument = { uri = vim.uri_from_bufnr(0) }, position = { line = 1, character = 1 } }, 10000)
for _, answer in pairs(answers or {}) do
  if answer.result then vim.list_extend(lines, vim.split(answer.result.contents.value, "\n")) end
end
vim.fn.writefile(lines, "received.txt")
vim.lsp.stop_client(vim.lsp.get_active_clients())
vim.cmd("qa!")
)";

TEST(Neovim, ShowsTheAssemblersMessagesAndAHover) {
  const std::string nvim = on_path("nvim");
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed";
  ScratchDirectory scratch;
  scratch.write("t.asm", "       COPY equ.equ\nSTART  MOV  %VALUE,A\n       JMP  NOSUCH\n");
  scratch.write("equ.equ", "VALUE  EQU  >12\n       MOVV A,B\n");
  scratch.write("init.lua",
                std::string("local KORA_LSP = \"") + KORA_LSP_BINARY + "\"\n" + kScript);
  // Neovim's log, state and data stay in the scratch directory.
  const ProgramRun run =
      run_program(scratch.root(), on_path("env"),
                  {"XDG_CACHE_HOME=" + scratch.path("cache").string(),
                   "XDG_STATE_HOME=" + scratch.path("state").string(),
                   "XDG_DATA_HOME=" + scratch.path("data").string(), nvim, "--headless", "--clean",
                   "-i", "NONE", "-c", "luafile init.lua"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read("received.txt"),
            "equ.equ:2: Invalid opcode MOVV\n"
            "t.asm:3: Undefined symbol NOSUCH\n"
            "**START** = >0000 (0), relocatable\n\ndefined at t.asm:2; 0 references\n");
}

}  // namespace
}  // namespace kora::testing
