// The translator's tests' harness: see harness.hpp.
#include "harness.hpp"

#include <sys/stat.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "files.hpp"
#include "i8086.hpp"

namespace harness {

// Drives the external tools over a piece of MSP430 assembly and runs the outcome in the Unicorn
// emulator. The translator writes 8086 assembly, from which `lowered` cuts out the lines of `g`,
// while `build` goes on to assemble, link and flatten it into an `Image` that `call` loads into a
// new emulator. The stages hand over through files in the work folder named after `name`, so two
// cases that share a name overwrite each other's. An `Image` with `error` set must not reach
// `call`, which needs its symbols.
const char* const support = R"(
	.globl	qdx_add
	.type	qdx_add,@function
qdx_add:
	add	r13, r12
	ret
	.globl	qdx_clobber
	.type	qdx_clobber,@function
qdx_clobber:
	push	r4
	push	r5
	push	r6
	push	r7
	push	r8
	push	r9
	push	r10
	mov	#-1, r4
	mov	#-1, r5
	mov	#-1, r6
	mov	#-1, r7
	mov	#-1, r8
	mov	#-1, r9
	mov	#-1, r10
	pop	r10
	pop	r9
	pop	r8
	pop	r7
	pop	r6
	pop	r5
	pop	r4
	ret
	.globl	qdx_take_r13
	.type	qdx_take_r13,@function
qdx_take_r13:
	mov	r13, r12
	ret
	.globl	qdx_take_r14
	.type	qdx_take_r14,@function
qdx_take_r14:
	mov	r14, r12
	ret
	.globl	qdx_take_r15
	.type	qdx_take_r15,@function
qdx_take_r15:
	mov	r15, r12
	ret
	.globl	qdx_uses_bp
	.type	qdx_uses_bp,@function
qdx_uses_bp:
	push	#7
	mov	0(r1), r13
	add	#2, r1
	ret
	.globl	run_order_dialog
	.type	run_order_dialog,@function
run_order_dialog:
	ret
	.data
	.p2align	1
qdx_word:
	.short	0
)";


namespace {

// Linking at 0x100 makes each symbol's value the offset at which `call` loads it, so addresses
// from `nm` serve directly as `entry`. `.text.start` is placed ahead of the other code, and 0xFFF0
// is also the SP that `call` expects after the return.
const char* const link_script = R"(
OUTPUT_FORMAT(elf32-i386)
SECTIONS {
    . = 0x100;
    .text : { *(.text.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __bss_start = .;
    .bss : { *(.bss .bss.* COMMON) }
    __bss_end = .;
    __stack_top = 0xFFF0;
}
)";

process::Result tool(const std::string& program, std::vector<std::string> args) {
    process::Options o;
    o.args = std::move(args);
    o.timeout_seconds = 60;  // a translator that loops fails, not hangs
    return process::run(o, program);
}

constexpr uint16_t segment = 0x1000;
constexpr uint64_t base = uint64_t{segment} << 4;

struct Emulation {
    std::string fault;
};

// Called before each instruction executes, with the bytes about to run. The second check also
// takes the current CL, so its answer belongs to this moment of the run and not to the image
// alone. Only the first fault is kept.
void on_code(uc_engine* uc, uint64_t address, uint32_t size, void* self) {
    uint8_t code[16] = {};
    uc_mem_read(uc, address, code, std::min<uint32_t>(size, 16));
    uint32_t cx = 0;
    uc_reg_read(uc, UC_X86_REG_CX, &cx);
    std::string why = i8086::not_8086(code, std::min<uint32_t>(size, 16));
    if (why.empty()) why = i8086::differs_on_8086(code, std::min<uint32_t>(size, 16), static_cast<uint8_t>(cx));
    auto* e = static_cast<Emulation*>(self);
    if (!why.empty() && e->fault.empty()) {
        e->fault = why;
        uc_emu_stop(uc);
    }
}

}  // namespace

Registers call(const Image& image, uint16_t entry, const uint16_t in[4]) {
    Registers out{};
    uc_engine* uc = nullptr;
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) {
        out.fault = "no emulator";
        return out;
    }
    uc_mem_map(uc, 0, 1 << 20, UC_PROT_ALL);
    uc_mem_write(uc, base + 0x100, image.bytes.data(), image.bytes.size());
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
        uint32_t s = segment;
        uc_reg_write(uc, reg, &s);
    }
    // The return address: a HLT at offset 0, where the run stops.
    const uint8_t hlt = 0xF4;
    uc_mem_write(uc, base, &hlt, 1);
    const uint16_t ret = 0;
    // The run starts with SP at 0xFFEE, on the zero word. The function's own `ret` pops it, which
    // makes IP 0 and SP 0xFFF0, the two values tested below.
    uint32_t sp = 0xFFF0 - 2;
    uc_mem_write(uc, base + sp, &ret, 2);
    uc_reg_write(uc, UC_X86_REG_SP, &sp);
    uint32_t v[3] = {in[0], in[1], in[2]};
    uc_reg_write(uc, UC_X86_REG_CX, &v[0]);
    uc_reg_write(uc, UC_X86_REG_BX, &v[1]);
    uc_reg_write(uc, UC_X86_REG_DX, &v[2]);
    const uint16_t r15 = image.symbols.at("__qdx_r15");
    uc_mem_write(uc, base + r15, &in[3], 2);
    Emulation e;
    uc_hook h;
    // A begin of 1 above an end of 0 tells Unicorn to call the hook at every address.
    uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &e, 1, 0);
    // Stops on reaching offset 0 or after 100000 instructions. Running into the limit is not an
    // error to Unicorn, so an endless loop is recognised by IP being other than 0.
    uc_err err = uc_emu_start(uc, base + entry, base, 0, 100000);
    uint32_t ip = 0;
    uc_reg_read(uc, UC_X86_REG_IP, &ip);
    // The hook's fault goes first: `uc_emu_stop` ends the run without an error and with IP short
    // of 0, which would otherwise be reported as a failure to return.
    if (!e.fault.empty()) out.fault = e.fault;
    else if (err != UC_ERR_OK) out.fault = uc_strerror(err);
    else if (ip != 0) out.fault = "did not return";
    uint32_t got[3] = {};
    uc_reg_read(uc, UC_X86_REG_CX, &got[0]);
    uc_reg_read(uc, UC_X86_REG_BX, &got[1]);
    uc_reg_read(uc, UC_X86_REG_DX, &got[2]);
    for (int i = 0; i < 3; ++i) out.r[i] = static_cast<uint16_t>(got[i]);
    uc_mem_read(uc, base + r15, &out.r[3], 2);
    uint32_t sp_after = 0;
    uc_reg_read(uc, UC_X86_REG_SP, &sp_after);
    if (out.fault.empty() && sp_after != 0xFFF0) out.fault = "the stack was not left as it was";
    uc_close(uc);
    return out;
}

std::string work(const std::string& name) { return std::string(QDX_WORK_DIR) + "/" + name; }

process::Result translate(const std::string& source, const std::string& name) {
    mkdir(QDX_WORK_DIR, 0755);
    files::write_file(work(name + ".msp430.s"), source);
    // A refused translation must not leave an earlier run's output to be read as its own.
    std::remove(work(name + ".8086.s").c_str());
    return tool(QDX_TRANSLATOR, {work(name + ".msp430.s"), work(name + ".8086.s")});
}

std::string function(const std::string& body) {
    return "\t.text\n\t.globl\tg\n\t.type\tg,@function\ng:\n" + body + "\n\tret\n";
}

std::string lowered(const std::string& body, const std::string& name) {
    const process::Result t = translate(function(body) + support, name);
    if (t.exit_code != 0) return "refused: " + t.err;
    std::istringstream lines(files::read_file(work(name + ".8086.s")));
    std::string out;
    bool in_g = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "g:") {
            in_g = true;
            continue;
        }
        if (!in_g) continue;
        // The first `ret` ends the copy, so a body with a `ret` of its own is shown only up to
        // there.
        if (line == "\tret" || line.rfind("\t.globl", 0) == 0) break;
        line.erase(0, line.find_first_not_of('\t'));
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

Image build(const std::string& source, const std::string& name) {
    Image image;
    process::Result t = translate(source, name);
    if (t.exit_code != 0) {
        image.error = "translator: " + t.err;
        return image;
    }
    files::write_file(work(name + ".ld"), link_script);
    for (auto [in, out] : {std::pair{work(name + ".8086.s"), work(name + ".o")},
                           std::pair{std::string(QDX_RUNTIME), work(name + ".runtime.o")}}) {
        process::Result a = tool(QDX_X86_AS, {"--32", in, "-o", out});
        if (a.exit_code != 0) {
            image.error = "as: " + a.err;
            return image;
        }
    }
    process::Result l = tool(QDX_X86_LD, {"-m", "elf_i386", "-T", work(name + ".ld"),
                                          "--no-warn-rwx-segments", "-o", work(name + ".elf"),
                                          work(name + ".runtime.o"), work(name + ".o")});
    if (l.exit_code != 0) {
        image.error = "ld: " + l.err;
        return image;
    }
    // The flat file holds the bytes from 0x100 on, without headers or symbols, so the symbols are
    // read from the ELF file instead.
    process::Result c = tool(QDX_X86_OBJCOPY, {"-O", "binary", work(name + ".elf"), work(name + ".com")});
    if (c.exit_code != 0) {
        image.error = "objcopy: " + c.err;
        return image;
    }
    image.bytes = files::read_file(work(name + ".com"));
    process::Result nm = tool(QDX_NM, {work(name + ".elf")});
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string value, kind, symbol;
        // A line such as `00000104 T g` stores 0x104 under `g`. An undefined symbol has no value
        // column, so the third read fails and the line is skipped.
        if (f >> value >> kind >> symbol) image.symbols[symbol] = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
    }
    return image;
}

Facts facts_of(const std::string& source, const std::string& name) {
    mkdir(QDX_WORK_DIR, 0755);
    files::write_file(work(name + ".msp430.s"), source);
    const process::Result t = tool(QDX_TRANSLATOR, {"--facts", work(name + ".msp430.s"),
                                                    work(name + ".facts")});
    Facts out;
    if (t.exit_code != 0) {
        // An empty message would look like success to a caller that tests `error`, so the exit
        // code stands in for it.
        out.error = t.err.empty() ? "exit " + std::to_string(t.exit_code) : t.err;
        return out;
    }
    std::istringstream lines(files::read_file(work(name + ".facts")));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("function ", 0) == 0) {
            out.functions.push_back(line);
            continue;
        }
        std::vector<std::string> f;
        // `a | b | c | d` has separators at 1, 5 and 9 and splits into four fields, of which the
        // first is dropped below. The last one runs to the end of the line.
        for (size_t at = 0;;) {
            const size_t bar = line.find(" | ", at);
            f.push_back(line.substr(at, bar == std::string::npos ? bar : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 3;
        }
        if (f.size() != 4) {
            out.error = "a line of facts not understood: " + line;
            continue;
        }
        out.insns.push_back({f[1], f[2], f[3]});
    }
    return out;
}

}  // namespace harness
