// msp430_to_8086: turns the assembly that clang's MSP430 back end writes
// (llc -march=msp430) into 8086 assembly for GNU as, under `.code16` and
// `.arch i8086`, so that the assembler itself refuses any later instruction.
//
//     msp430_to_8086 INPUT.s OUTPUT.s
//     msp430_to_8086 --facts INPUT.s OUTPUT.txt   (what the analysis found)
//
// Both targets have 16-bit registers and pointers, so the MSP430's data
// model is the 8086 tiny model's. The translator knows a fixed set of
// instruction forms, operands and directives; anything else stops it with
// the file, the line and the form, and no output is written: a newer
// compiler can never produce a wrong program in silence. Where each MSP430
// register lives is registers.hpp's map; what each operation means is
// operations.def.
//
// Flags. The MSP430 and the 8086 disagree on what some flags mean: after
// sub and cmp the MSP430 carry is NOT-borrow where CF is the borrow; after
// and, bit and xor the MSP430 carry is "not zero"; inc and dec set the
// MSP430 carry but leave CF; the MSP430's bic, bis and mov leave every flag
// where the 8086's and and or set them. So the translator works out, along
// the control flow, which MSP430 flags are still to be read after each
// instruction and where each one lives in the 8086 flags (C in CF, in not
// CF or in not ZF), and translates each instruction so that every flag
// that is read holds what the MSP430 would hold. A read of a flag it
// cannot prove is refused.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "program.hpp"

int main(int argc, char** argv) {
    using namespace translator;
    const bool facts_only = argc == 4 && std::string(argv[1]) == "--facts";
    if (argc != 3 && !facts_only) {
        std::cerr << "usage: msp430_to_8086 [--facts] INPUT.s OUTPUT\n";
        return 2;
    }
    const char* input = argv[argc - 2];
    const char* output = argv[argc - 1];
    input_name = input;
    std::ifstream in(input);
    if (!in) {
        std::cerr << "msp430_to_8086: cannot read " << input << "\n";
        return 2;
    }
    const Program program = parse(in);
    const FlowGraph graph = flow_graph(program);
    Facts facts;
    facts.live_out = flag_liveness(program, graph);
    facts.high_out = high_byte_liveness(program, graph);
    facts.functions = functions_and_homes(program, graph);
    facts.functions.no_slots = unneeded_slots(program, graph, facts.functions);
    facts.homes = flag_homes(program, graph, facts.live_out);
    std::ostringstream text;
    if (facts_only) write_facts(program, facts, text);
    else emit(program, lower(program, graph, facts), text);
    std::ofstream out(output);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "msp430_to_8086: cannot write " << output << "\n";
        std::remove(output);
        return 2;
    }
    return 0;
}
