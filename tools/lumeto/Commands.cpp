/*
 * Holds the table that ties the name of a lumeto subcommand to its synopsis, its summary and the
 * function that runs it. An entry points straight at its run function, so a name listed here
 * without a definition stops the program from linking. The texts are Portuguese, as the user reads
 * them, and have to be kept in step by hand with the options the run functions accept, since
 * nothing here compares the two.
 */
#include "tools/lumeto/Commands.h"

namespace lumeto::cli {

// The table is built on the first call and stays until the program ends, so a caller may keep the
// reference or a pointer to an entry. Long texts are split into adjacent literals, which the
// compiler joins with nothing between them: a piece needs its own trailing space, or two words of
// the synopsis run together.
const std::vector<Command>& commands() {
    // A new command: its file, its declaration in Commands.h and one line here.
    static const std::vector<Command> table = {
        {"get",
         "get ROTA --url URLBASE [--user USUARIO] [--realm REALM] [--basic] [--options] "
         "[--timeout MS] [--password-file ARQUIVO] [--ca-file ARQUIVO]",
         "envia GET (ou OPTIONS) à rota e mostra o JSON da resposta", runGet},
        {"ping",
         "ping --url URLBASE [--user USUARIO] [--realm REALM] [--password-file ARQUIVO] "
         "[--ca-file ARQUIVO]",
         "testa a conexão com o serviço e mostra Connected e Message", runPing},
        {"board",
         "board --date ANO-MÊS-DIA [--compare ANO-MÊS-DIA] [--store CODIGO] "
         "[--screenshot ARQUIVO.png]",
         "monta o painel do balancete e mostra cada figura (texto e cor) em JSON", runBoard},
        {"detail",
         "detail TIPO --store CODIGO --from ANO-MÊS-DIA --to ANO-MÊS-DIA "
         "[--where CAMPO:MODO:VALOR[:VALOR2]]... [--sort CAMPO[:D]] --url URLBASE "
         "[--user USUARIO] [--realm REALM] [--basic] [--timeout MS] [--password-file ARQUIVO] "
         "[--ca-file ARQUIVO] [--screenshot ARQUIVO.png] [--xlsx ARQUIVO] [--csv ARQUIVO] "
         "[--pdf ARQUIVO]",
         "abre a janela de detalhe do tipo, aplica filtros e ordem e mostra as linhas em JSON; "
         "grava as linhas em XLSX, CSV ou PDF",
         runDetail},
        {"drill", "drill RÓTULO --date ANO-MÊS-DIA [--compare ANO-MÊS-DIA] [--store CODIGO]",
         "monta o painel, clica na figura do rótulo (Label106, ...) e mostra o detalhe em JSON",
         runDrill},
        {"export",
         "export --date ANO-MÊS-DIA [--compare ANO-MÊS-DIA] [--store CODIGO] "
         "--format pdf|xlsx|html|xml|jpeg [-o ARQUIVO]",
         "monta o painel, preenche o balancete impresso e grava a página no formato", runExport},
        {"stores",
         "stores --date ANO-MÊS-DIA [--compare ANO-MÊS-DIA] [--xlsx ARQUIVO] [--csv ARQUIVO] "
         "[--chart RÓTULO --png ARQUIVO] [--screenshot ARQUIVO.png]",
         "mostra cada figura do painel de todas as lojas lado a lado e da rede em JSON; grava "
         "a grade em XLSX ou CSV e o gráfico de uma figura em PNG",
         runStores},
        {"history",
         "history --figure RÓTULO|CAMPO --from ANO-MÊS-DIA --to ANO-MÊS-DIA [--store CODIGO] "
         "[--csv ARQUIVO] [--xlsx ARQUIVO] [--png ARQUIVO]",
         "mostra uma figura do painel (Label106, faturamentoVenda...) dia a dia, por loja e da "
         "rede, em JSON; grava a tabela em CSV ou XLSX e o gráfico em PNG",
         runHistory},
    };
    // Handed out by const reference, so no entry is copied or moved.
    return table;
}

} // namespace lumeto::cli
