-- Quorvin Ótica: database schema.
--
-- Loaded by scripts/db.sh on every run, so every statement must be safe to
-- repeat.  Conventions the program relies on:
--   * COMMENT 'req' marks a column the dataset layer refuses to post empty.
--     Such columns stay NULL-able: stored procedures and multi-statement
--     commands insert rows without them.
--   * CHARACTER_MAXIMUM_LENGTH is the width the dataset layer cuts text to.
--   * Money, quantities and rates are DOUBLE; times of day are text.
--   * Table names are lower case (the server runs lower_case_table_names=1,
--     while the program's SQL mixes the case of table names).
--   * TotalDocReceber, TotalDocPagar, DocReceberGeral and DocPagarGeral are
--     queries of the program over docreceber and docpagar, not tables.

SET NAMES utf8mb4;

-- Parties: clients (card operators included) and suppliers, employees and salespeople.

-- cnpj, ie and im: read by the receipt, the bank slip, the duplicata and
-- the NF-e windows, which look a company client up by its CNPJ.
CREATE TABLE IF NOT EXISTS `clientes` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `tipo` VARCHAR(1) NULL COMMENT 'req',
  `cpf` VARCHAR(14) NULL,
  `rg` VARCHAR(15) NULL,
  `nome` VARCHAR(70) NULL COMMENT 'req',
  `contato` VARCHAR(30) NULL,
  `endereco` VARCHAR(70) NULL,
  `bairro` VARCHAR(30) NULL,
  `cidade` VARCHAR(30) NULL,
  `estado` VARCHAR(2) NULL,
  `cep` VARCHAR(8) NULL,
  `fone1` VARCHAR(11) NULL,
  `fone2` VARCHAR(11) NULL,
  `fone3` VARCHAR(11) NULL,
  `filiacao` VARCHAR(100) NULL,
  `sexo` VARCHAR(1) NULL,
  `dtnasc` DATE NULL,
  `email` VARCHAR(40) NULL,
  `homepage` VARCHAR(40) NULL,
  `obs` VARCHAR(100) NULL,
  `fantasia` VARCHAR(50) NULL,
  `cadastro` DATE NULL,
  `contacontabil` INT NULL,
  `planoconta` VARCHAR(8) NULL,
  `vendedor` INT NULL,
  `LimiteCredito` DOUBLE NULL,
  `BloquearVenda` VARCHAR(1) NULL,
  `segmento` INT NULL,
  `empresa` INT NULL,
  `dia` VARCHAR(2) NULL,
  `valorcontrato` DOUBLE NULL,
  `perc` DOUBLE NULL,
  `dias` INT NULL,
  `personal` INT NULL,
  `codigo_municipio` VARCHAR(7) NULL,
  `cnpj` VARCHAR(14) NULL,
  `ie` VARCHAR(15) NULL,
  `im` VARCHAR(15) NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_clientes_nome` (`nome`),
  KEY `ix_clientes_cpf` (`cpf`),
  KEY `ix_clientes_cnpj` (`cnpj`),
  KEY `ix_clientes_tipo` (`tipo`),
  KEY `ix_clientes_fantasia` (`fantasia`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `fornecedores` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `tipo` VARCHAR(1) NULL COMMENT 'req',
  `cnpj` VARCHAR(14) NULL,
  `ie` VARCHAR(15) NULL,
  `im` VARCHAR(15) NULL,
  `cpf` VARCHAR(11) NULL,
  `rg` VARCHAR(15) NULL,
  `nome` VARCHAR(70) NULL,
  `endereco` VARCHAR(70) NULL,
  `bairro` VARCHAR(30) NULL,
  `cidade` VARCHAR(30) NULL,
  `estado` VARCHAR(2) NULL,
  `cep` VARCHAR(8) NULL,
  `fone1` VARCHAR(11) NULL,
  `fone2` VARCHAR(11) NULL,
  `fone3` VARCHAR(11) NULL,
  `email` VARCHAR(40) NULL,
  `homepage` VARCHAR(40) NULL,
  `obs` VARCHAR(100) NULL,
  `contato` VARCHAR(30) NULL,
  `empresa` INT NULL,
  `fantasia` VARCHAR(50) NULL,
  `dtnasc` DATE NULL,
  `cnh` DOUBLE NULL,
  `dtcnh` DATE NULL,
  `funcao` VARCHAR(30) NULL,
  `ctps` VARCHAR(15) NULL,
  `PlanoSaude` VARCHAR(25) NULL,
  `situacao` VARCHAR(1) NULL,
  `apelido` VARCHAR(30) NULL,
  `Nfilhos` INT NULL,
  `NDependentes` INT NULL,
  `DtAdmissao` DATE NULL,
  `DtDemissao` DATE NULL,
  `filiacao` VARCHAR(100) NULL,
  `orgaoemissor` VARCHAR(5) NULL,
  `inss_pis` VARCHAR(15) NULL,
  `terceirizado` VARCHAR(1) NULL,
  `sexo` VARCHAR(1) NULL,
  `local_ent` VARCHAR(1) NULL,
  `comissao` DOUBLE NULL,
  `ultvenda` INT NULL,
  `salario` DOUBLE NULL,
  `matricula` VARCHAR(15) NULL,
  `tipoc` VARCHAR(1) NULL,
  `agencia` VARCHAR(10) NULL,
  `conta` VARCHAR(10) NULL,
  `banco` VARCHAR(3) NULL,
  `horaent` VARCHAR(5) NULL,
  `horalm` VARCHAR(10) NULL,
  `horaalmv` VARCHAR(5) NULL,
  `horasai` VARCHAR(5) NULL,
  `folga` VARCHAR(20) NULL,
  `ativo` VARCHAR(1) NULL,
  `contacontabil` INT NULL,
  `planoconta` VARCHAR(8) NULL,
  `metaI` DOUBLE NULL,
  `metaII` DOUBLE NULL,
  `comissaoII` DOUBLE NULL,
  `agenda` TEXT NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_fornecedores_nome` (`nome`),
  KEY `ix_fornecedores_cnpj` (`cnpj`),
  KEY `ix_fornecedores_cpf` (`cpf`),
  KEY `ix_fornecedores_apelido` (`apelido`),
  KEY `ix_fornecedores_fantasia` (`fantasia`),
  KEY `ix_fornecedores_funcao` (`funcao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- Databases made before the employee registry searched by function.
CREATE INDEX IF NOT EXISTS `ix_fornecedores_funcao` ON `fornecedores` (`funcao`);

-- Products, services and product groups.

CREATE TABLE IF NOT EXISTS `produtos` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `nome` VARCHAR(70) NULL COMMENT 'req',
  `grupo` VARCHAR(7) NULL,
  `referencia` VARCHAR(20) NULL,
  `qtdemb` DOUBLE NULL,
  `undint` VARCHAR(5) NULL,
  `undext` VARCHAR(5) NULL,
  `estmin` DOUBLE NULL,
  `estmax` DOUBLE NULL,
  `fornecedor` INT NULL,
  `compra` DOUBLE NULL,
  `estoque` DOUBLE NULL,
  `ativo` VARCHAR(1) NULL,
  `prazores` INT NULL,
  `codbarra` VARCHAR(15) NULL,
  `custo` DOUBLE NULL,
  `venda` DOUBLE NULL,
  `servico` VARCHAR(1) NULL,
  `tempo` VARCHAR(4) NULL,
  `vlrdelivery` DOUBLE NULL,
  `vlroticas` DOUBLE NULL,
  `ncm` VARCHAR(8) NULL,
  `redicms` DOUBLE NULL,
  `descmax` DOUBLE NULL,
  `comissao` DOUBLE NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_produtos_nome` (`nome`),
  KEY `ix_produtos_codbarra` (`codbarra`),
  KEY `ix_produtos_grupo` (`grupo`),
  KEY `ix_produtos_fornecedor` (`fornecedor`),
  KEY `ix_produtos_referencia` (`referencia`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `grupos` (
  `codigo` VARCHAR(4) NOT NULL COMMENT 'req',
  `descricao` VARCHAR(40) NULL COMMENT 'req',
  `vlrvenda` DOUBLE NULL,
  `descreal` DOUBLE NULL,
  `desccc` DOUBLE NULL,
  `desccd` DOUBLE NULL,
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `produtos_composto` (
  `produto` INT NULL COMMENT 'req',
  `grupo` VARCHAR(7) NULL COMMENT 'req',
  `qtd` INT NULL,
  KEY `ix_produtos_composto_grupo` (`grupo`),
  KEY `ix_produtos_composto_produto` (`produto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Stock of branch 03; codigo is the product code.
CREATE TABLE IF NOT EXISTS `produtos_local03` (
  `codigo` INT NOT NULL,
  `estoque` DOUBLE NULL,
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Stock movements: one row per product per stock document.

-- No key of its own: a row is found by documento, produto and TipoMov.
CREATE TABLE IF NOT EXISTS `movestoque` (
  `documento` VARCHAR(15) NULL COMMENT 'req',
  `favorecido` INT NULL COMMENT 'req',
  `produto` INT NULL COMMENT 'req',
  `data` DATE NULL COMMENT 'req',
  `TipoMov` VARCHAR(2) NULL COMMENT 'req',
  `qtd` DOUBLE NULL COMMENT 'req',
  `VlrUnit` DOUBLE NULL COMMENT 'req',
  `VlrTotal` DOUBLE NULL COMMENT 'req',
  `vendedor` INT NULL,
  `desconto` DOUBLE NULL,
  `local` VARCHAR(1) NULL,
  `und` VARCHAR(5) NULL,
  `tipo` VARCHAR(1) NULL,
  `baseicms` DOUBLE NULL,
  `local2` VARCHAR(1) NULL,
  `vlricms` DOUBLE NULL,
  `nftipo` VARCHAR(1) NULL,
  `nfserie` VARCHAR(3) NULL,
  KEY `ix_movestoque_documento_produto_tipomov` (`documento`, `produto`, `TipoMov`),
  KEY `ix_movestoque_nota` (`documento`, `favorecido`, `nftipo`, `nfserie`),
  KEY `ix_movestoque_tipo_nota` (`TipoMov`, `nftipo`, `documento`, `favorecido`),
  KEY `ix_movestoque_produto_data` (`produto`, `data`),
  KEY `ix_movestoque_data_tipomov` (`data`, `TipoMov`),
  KEY `ix_movestoque_favorecido` (`favorecido`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Shop-counter sales, their items and the payment work tables.

-- vendaI is not unique: a sale paid in several kinds is stored as one
-- closed row per kind, all with the same number.
CREATE TABLE IF NOT EXISTS `venda` (
  `vendaI` VARCHAR(15) NULL COMMENT 'req',
  `formapagto` VARCHAR(2) NULL COMMENT 'req',
  `cliente` INT NULL COMMENT 'req',
  `vendedor` INT NULL,
  `itens` DOUBLE NULL,
  `subtotal` DOUBLE NULL,
  `desconto` DOUBLE NULL,
  `total` DOUBLE NULL,
  `fechada` VARCHAR(1) NULL,
  `data` DATE NULL,
  `operador` VARCHAR(30) NULL,
  `agrupada` VARCHAR(1) NULL,
  `cartao` INT NULL,
  `local` VARCHAR(2) NULL,
  `indicacao` INT NULL,
  `nf` INT NULL,
  `protocolo_nfce` VARCHAR(15) NULL,
  `tipo` VARCHAR(1) NULL,
  `descp` DOUBLE NULL,
  `venda_agrupada` TEXT NULL,
  KEY `ix_venda_vendai` (`vendaI`),
  KEY `ix_venda_data_fechada` (`data`, `fechada`),
  KEY `ix_venda_cliente` (`cliente`),
  KEY `ix_venda_vendedor` (`vendedor`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- A note number is held only when no other sale carries it.
CREATE INDEX IF NOT EXISTS `ix_venda_nf` ON `venda` (`nf`);
-- Who bought a sale closed in several kinds (`comprador`): added, and kept
-- for the sales an earlier version closed, near the end of this set-up.

CREATE TABLE IF NOT EXISTS `movvenda` (
  `vendaI` VARCHAR(15) NOT NULL COMMENT 'req',
  `produto` INT NULL COMMENT 'req',
  `qtd` DOUBLE NULL,
  `unit` DOUBLE NULL,
  `total` DOUBLE NULL,
  `seq` INT NOT NULL,
  PRIMARY KEY (`vendaI`, `seq`),
  KEY `ix_movvenda_produto` (`produto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The key makes a second row of the same kind fail, which the checkout
-- reports as "Forma de Pagamento já Lançado".
CREATE TABLE IF NOT EXISTS `vendaformaspagto` (
  `venda` VARCHAR(15) NOT NULL COMMENT 'req',
  `formapagto` VARCHAR(2) NOT NULL COMMENT 'req',
  `cliente` INT NULL COMMENT 'req',
  `parcelas` INT NULL COMMENT 'req',
  `valor` DOUBLE NULL COMMENT 'req',
  PRIMARY KEY (`venda`, `formapagto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `vendacheques` (
  `venda` VARCHAR(15) NOT NULL COMMENT 'req',
  `cheque` VARCHAR(10) NOT NULL COMMENT 'req',
  `vencto` DATE NULL COMMENT 'req',
  `valor` DOUBLE NULL COMMENT 'req',
  `liquido` DOUBLE NULL,
  `banco` INT NULL,
  PRIMARY KEY (`venda`, `cheque`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `vendatroc` (
  `vendaI` VARCHAR(15) NOT NULL COMMENT 'req',
  `cliente` INT NULL COMMENT 'req',
  `vendedor` INT NULL,
  `data` DATE NULL,
  `operador` VARCHAR(30) NULL,
  `local` VARCHAR(2) NULL,
  `descricao` TEXT NULL,
  `usouprod` VARCHAR(1) NULL,
  `datacompra` DATE NULL,
  `localcompra` VARCHAR(2) NULL,
  `produto` INT NULL,
  `garantia` VARCHAR(1) NULL,
  `datares` DATE NULL,
  `dataent` DATE NULL,
  `solucao` TEXT NULL,
  `mauuso` VARCHAR(1) NULL,
  `defeito` VARCHAR(1) NULL,
  PRIMARY KEY (`vendaI`),
  KEY `ix_vendatroc_cliente` (`cliente`),
  KEY `ix_vendatroc_data` (`data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Service orders and optics work orders.

-- pedido comes from the counter parametros.pedido, not from the server.
-- hora receives the "hh:mm:ss" text of the creation time (windows show its
-- first five characters), so it holds 8 characters.
CREATE TABLE IF NOT EXISTS `pedidos` (
  `pedido` INT NOT NULL COMMENT 'req',
  `subtotal` DOUBLE NULL,
  `desconto` DOUBLE NULL,
  `total` DOUBLE NULL,
  `cliente` INT NULL,
  `obs` VARCHAR(200) NULL,
  `liberacao` DATE NULL,
  `data` DATE NULL,
  `hora` VARCHAR(8) NULL,
  `datap` DATE NULL,
  `horap` VARCHAR(5) NULL,
  `os_i` INT NULL,
  `liberado` INT NULL,
  `horaL` VARCHAR(5) NULL,
  `datapg` DATE NULL,
  `tipo` VARCHAR(1) NULL,
  `vendedor` INT NULL,
  `coleta` TEXT NULL,
  `opcaixa` INT NULL,
  `sinal_de` INT NULL,
  PRIMARY KEY (`pedido`),
  KEY `ix_pedidos_cliente` (`cliente`),
  KEY `ix_pedidos_os_i_tipo` (`os_i`, `tipo`),
  KEY `ix_pedidos_data` (`data`),
  KEY `ix_pedidos_datapg` (`datapg`),
  KEY `ix_pedidos_liberacao` (`liberacao`),
  KEY `ix_pedidos_sinal_de` (`sinal_de`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- venda holds the order number.  No key: saving an order again writes its
-- items again.
CREATE TABLE IF NOT EXISTS `movpedido` (
  `venda` INT NULL COMMENT 'req',
  `produto` INT NULL COMMENT 'req',
  `und` VARCHAR(5) NULL COMMENT 'req',
  `qtd` DOUBLE NULL COMMENT 'req',
  `unit` DOUBLE NULL COMMENT 'req',
  `total` DOUBLE NULL COMMENT 'req',
  KEY `ix_movpedido_venda` (`venda`),
  KEY `ix_movpedido_produto` (`produto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One prescription row per optics work order.
CREATE TABLE IF NOT EXISTS `pedidosot` (
  `pedido` INT NOT NULL,
  `LODEsferico` DOUBLE NULL,
  `LOEEsferico` DOUBLE NULL,
  `PODEsferico` DOUBLE NULL,
  `POEEsferico` DOUBLE NULL,
  `LODCilindrico` DOUBLE NULL,
  `LOECilindrico` DOUBLE NULL,
  `PODCilindrico` DOUBLE NULL,
  `POECilindrico` DOUBLE NULL,
  `LODEixo` DOUBLE NULL,
  `LOEEixo` DOUBLE NULL,
  `PODEixo` DOUBLE NULL,
  `POEEixo` DOUBLE NULL,
  `LODDNP` DOUBLE NULL,
  `LOEDNP` DOUBLE NULL,
  `PODDNP` DOUBLE NULL,
  `POEDNP` DOUBLE NULL,
  `LODAltPelicula` DOUBLE NULL,
  `LOEAltPelicula` DOUBLE NULL,
  `PODAltPelicula` DOUBLE NULL,
  `POEAltPelicula` DOUBLE NULL,
  `LODCO` DOUBLE NULL,
  `LOECO` DOUBLE NULL,
  `PODCO` DOUBLE NULL,
  `POECO` DOUBLE NULL,
  `Resina` VARCHAR(1) NULL,
  `Poli` VARCHAR(1) NULL,
  `Trivex` VARCHAR(1) NULL,
  `AntiReflexo` VARCHAR(1) NULL,
  `AntiRisco` VARCHAR(1) NULL,
  `FiltroAzul` VARCHAR(1) NULL,
  `Fotoc` VARCHAR(1) NULL,
  `adicao` DOUBLE NULL,
  `armacaoO` VARCHAR(1) NULL,
  `armacaoP` DOUBLE NULL,
  `armacaoE` DOUBLE NULL,
  `armacaoA` DOUBLE NULL,
  `armacaoB` DOUBLE NULL,
  PRIMARY KEY (`pedido`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `pedidospg` (
  `pedido` INT NOT NULL,
  `formapgto` VARCHAR(2) NOT NULL,
  `total` DOUBLE NULL,
  `cliente` INT NULL,
  `parcelas` INT NULL,
  PRIMARY KEY (`pedido`, `formapgto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `controlcaixa` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `usuario` INT NULL,
  `dataab` DATE NULL,
  `horaab` VARCHAR(5) NULL,
  `valorab` DOUBLE NULL,
  `datafec` DATE NULL,
  `horafec` VARCHAR(5) NULL,
  `valorfec` DOUBLE NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_controlcaixa_usuario_dataab` (`usuario`, `dataab`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `historicoclie` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `cliente` INT NULL,
  `data` DATE NULL,
  `hora` VARCHAR(8) NULL,
  `servico` INT NULL,
  `qtd` DOUBLE NULL,
  `valor` DOUBLE NULL,
  `pedido` INT NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_historicoclie_cliente_data` (`cliente`, `data`),
  KEY `ix_historicoclie_pedido` (`pedido`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Declared by the data module; no window opens it.
CREATE TABLE IF NOT EXISTS `funcoes_servicos` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `nome` VARCHAR(30) NULL,
  `ativo` VARCHAR(1) NULL,
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Receivable and payable titles.

CREATE TABLE IF NOT EXISTS `docreceber` (
  `cod` INT NOT NULL AUTO_INCREMENT,
  `cliente` INT NULL COMMENT 'req',
  `tipo` VARCHAR(2) NULL COMMENT 'req',
  `doc` VARCHAR(15) NULL COMMENT 'req',
  `emissao` DATE NULL COMMENT 'req',
  `vencto` DATE NULL COMMENT 'req',
  `valor` DOUBLE NULL COMMENT 'req',
  `liquido` DOUBLE NULL,
  `localcob` VARCHAR(30) NULL,
  `N_Numero` VARCHAR(20) NULL,
  `banco` INT NULL,
  `ag` VARCHAR(10) NULL,
  `ContaCorrente` VARCHAR(5) NULL,
  `obs` VARCHAR(150) NULL,
  `conta` VARCHAR(5) NULL,
  `planoconta` VARCHAR(8) NULL,
  `pgto` DATE NULL,
  `juros` DOUBLE NULL,
  `multa` DOUBLE NULL,
  `valorpago` DOUBLE NULL,
  `obsI` VARCHAR(100) NULL,
  `tarifa` DOUBLE NULL,
  `protesto` DATE NULL,
  `CalJuros` DOUBLE NULL,
  `CalMulta` DOUBLE NULL,
  `AgenciaCC` VARCHAR(20) NULL,
  `Codbarra` VARCHAR(50) NULL,
  `LinhaDigitada` VARCHAR(50) NULL,
  `cheque` INT NULL,
  `docorigem` VARCHAR(15) NULL,
  `desconto` DOUBLE NULL,
  `planojuros` VARCHAR(8) NULL,
  `empresa` INT NULL,
  `atraso` DOUBLE NULL,
  `valoratraso` DOUBLE NULL,
  `juros1` DOUBLE NULL,
  `multa1` DOUBLE NULL,
  `comissao` DOUBLE NULL,
  `tarifa_bol` DOUBLE NULL,
  `Bol_gerado` VARCHAR(1) NULL,
  `nf` VARCHAR(15) NULL,
  `nfserie` VARCHAR(3) NULL,
  `vendedor` INT NULL,
  PRIMARY KEY (`cod`),
  KEY `ix_docreceber_cliente_vencto` (`cliente`, `vencto`),
  KEY `ix_docreceber_nota` (`cliente`, `nfserie`, `nf`),
  KEY `ix_docreceber_vencto` (`vencto`),
  KEY `ix_docreceber_pgto` (`pgto`),
  KEY `ix_docreceber_tipo_vencto` (`tipo`, `vencto`),
  KEY `ix_docreceber_emissao` (`emissao`),
  KEY `ix_docreceber_doc` (`doc`),
  KEY `ix_docreceber_nf` (`nf`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- nf: the table carries the note number even though no dataset lists it.
CREATE TABLE IF NOT EXISTS `docpagar` (
  `cod` INT NOT NULL AUTO_INCREMENT,
  `fornecedor` INT NULL COMMENT 'req',
  `fixa` VARCHAR(1) NULL COMMENT 'req',
  `tipo` VARCHAR(2) NULL COMMENT 'req',
  `doc` VARCHAR(15) NULL COMMENT 'req',
  `emissao` DATE NULL COMMENT 'req',
  `vencto` DATE NULL COMMENT 'req',
  `valor` DOUBLE NULL COMMENT 'req',
  `localcob` VARCHAR(30) NULL,
  `vlrjuros` DOUBLE NULL,
  `percjuros` DOUBLE NULL,
  `multa` DOUBLE NULL,
  `descontopgto` DOUBLE NULL,
  `pgtoI` DATE NULL,
  `obs` VARCHAR(120) NULL,
  `conta` VARCHAR(5) NULL,
  `planoconta` VARCHAR(8) NULL,
  `pgto` DATE NULL,
  `valorpago` DOUBLE NULL,
  `juros` DOUBLE NULL,
  `desconto` DOUBLE NULL,
  `obsI` VARCHAR(100) NULL,
  `docorigem` VARCHAR(15) NULL,
  `planojuros` VARCHAR(8) NULL,
  `empresa` INT NULL,
  `centrocusto` VARCHAR(10) NULL,
  `atraso` DOUBLE NULL,
  `juros1` DOUBLE NULL,
  `multa1` DOUBLE NULL,
  `valoratraso` DOUBLE NULL,
  `plconta` VARCHAR(8) NULL,
  `Operador` VARCHAR(20) NULL,
  `Data_Operacao` DATE NULL,
  `Hora_Operacao` VARCHAR(10) NULL,
  `pagtoem` VARCHAR(1) NULL,
  `Autorizado` VARCHAR(1) NULL,
  `DataAutorizacao` DATE NULL,
  `AutorizadoPor` VARCHAR(20) NULL,
  `banco` INT NULL,
  `ag` VARCHAR(10) NULL,
  `cheque` INT NULL,
  `vale` VARCHAR(1) NULL,
  `contacorrente` INT NULL,
  `nf` VARCHAR(15) NULL,
  `nfserie` VARCHAR(3) NULL,
  PRIMARY KEY (`cod`),
  KEY `ix_docpagar_fornecedor_vencto` (`fornecedor`, `vencto`),
  KEY `ix_docpagar_nota` (`fornecedor`, `nfserie`, `doc`),
  KEY `ix_docpagar_vencto` (`vencto`),
  KEY `ix_docpagar_pgto` (`pgto`),
  KEY `ix_docpagar_tipo` (`tipo`),
  KEY `ix_docpagar_emissao` (`emissao`),
  KEY `ix_docpagar_doc` (`doc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Cash and bank book, accounts, yearly balances and chart of accounts.

CREATE TABLE IF NOT EXISTS `financeiro` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `conta` VARCHAR(5) NULL COMMENT 'req',
  `data` DATE NULL COMMENT 'req',
  `historico` VARCHAR(80) NULL,
  `tipo` VARCHAR(1) NULL COMMENT 'req',
  `credito` DOUBLE NULL,
  `debito` DOUBLE NULL,
  `saldoconta` DOUBLE NULL,
  `saldoplanoconta` DOUBLE NULL,
  `empresa` INT NULL,
  `Operador` VARCHAR(30) NULL,
  `Data_Operacao` DATE NULL,
  `Hora_Operacao` VARCHAR(8) NULL,
  `doc` VARCHAR(15) NULL,
  `docorigem` VARCHAR(15) NULL,
  `planoconta` VARCHAR(8) NULL,
  `centrocusto` VARCHAR(10) NULL,
  `qtd` DOUBLE NULL,
  `operador_rec` VARCHAR(30) NULL,
  `data_rec` DATE NULL,
  `hora_rec` VARCHAR(8) NULL,
  `vendedor` INT NULL,
  `comissao` DOUBLE NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_financeiro_conta_data` (`conta`, `data`),
  KEY `ix_financeiro_data` (`data`),
  KEY `ix_financeiro_planoconta_data` (`planoconta`, `data`),
  KEY `ix_financeiro_doc` (`doc`),
  KEY `ix_financeiro_historico` (`historico`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- Databases made before the cash book listed every history written once.
CREATE INDEX IF NOT EXISTS `ix_financeiro_historico` ON `financeiro` (`historico`);

CREATE TABLE IF NOT EXISTS `contascorrente` (
  `conta` VARCHAR(5) NOT NULL COMMENT 'req',
  `descricao` VARCHAR(30) NULL COMMENT 'req',
  `carteira` INT NULL,
  `N_Numero` DOUBLE NULL,
  `convenio` INT NULL,
  `banco` INT NULL,
  `agencia` INT NULL,
  `agenciad` VARCHAR(1) NULL,
  `contacorrente` INT NULL,
  `contacorrented` VARCHAR(1) NULL,
  `empresa` INT NULL,
  `AgenciaCC` VARCHAR(16) NULL,
  `pathretorno` VARCHAR(40) NULL,
  `agenciaccd` VARCHAR(1) NULL,
  `contacontabil` INT NULL,
  PRIMARY KEY (`conta`),
  KEY `ix_contascorrente_descricao` (`descricao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `contascorrente_saldo` (
  `conta` VARCHAR(5) NOT NULL COMMENT 'req',
  `ano` VARCHAR(4) NOT NULL COMMENT 'req',
  `SaldoAnt` DOUBLE NULL,
  `deb1` DOUBLE NULL,
  `deb2` DOUBLE NULL,
  `deb3` DOUBLE NULL,
  `deb4` DOUBLE NULL,
  `deb5` DOUBLE NULL,
  `deb6` DOUBLE NULL,
  `deb7` DOUBLE NULL,
  `deb8` DOUBLE NULL,
  `deb9` DOUBLE NULL,
  `deb10` DOUBLE NULL,
  `deb11` DOUBLE NULL,
  `deb12` DOUBLE NULL,
  `cred1` DOUBLE NULL,
  `cred2` DOUBLE NULL,
  `cred3` DOUBLE NULL,
  `cred4` DOUBLE NULL,
  `cred5` DOUBLE NULL,
  `cred6` DOUBLE NULL,
  `cred7` DOUBLE NULL,
  `cred8` DOUBLE NULL,
  `cred9` DOUBLE NULL,
  `cred10` DOUBLE NULL,
  `cred11` DOUBLE NULL,
  `cred12` DOUBLE NULL,
  `SaldoAntTransportado` TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`conta`, `ano`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- Whether the year's opening was carried from December of the year before
-- ("Iniciar Exercicio", or the processing of the new year), so that it follows
-- that December when it changes; 0 is an opening typed by the clerk. The rows
-- of a shop set up before keep their figures and count as typed: a change of
-- their December asks the clerk before their opening changes.
ALTER TABLE `contascorrente_saldo` ADD COLUMN IF NOT EXISTS
  `SaldoAntTransportado` TINYINT(1) NOT NULL DEFAULT 0 AFTER `cred12`;

CREATE TABLE IF NOT EXISTS `planocontas` (
  `codigo` VARCHAR(8) NOT NULL COMMENT 'req',
  `descricao` VARCHAR(50) NULL COMMENT 'req',
  `chave` VARCHAR(60) NULL COMMENT 'req',
  `deb1` DOUBLE NULL,
  `deb2` DOUBLE NULL,
  `deb3` DOUBLE NULL,
  `deb4` DOUBLE NULL,
  `deb5` DOUBLE NULL,
  `deb6` DOUBLE NULL,
  `deb7` DOUBLE NULL,
  `deb8` DOUBLE NULL,
  `deb9` DOUBLE NULL,
  `deb10` DOUBLE NULL,
  `deb11` DOUBLE NULL,
  `deb12` DOUBLE NULL,
  `cred1` DOUBLE NULL,
  `cred2` DOUBLE NULL,
  `cred3` DOUBLE NULL,
  `cred4` DOUBLE NULL,
  `cred5` DOUBLE NULL,
  `cred6` DOUBLE NULL,
  `cred7` DOUBLE NULL,
  `cred8` DOUBLE NULL,
  `cred9` DOUBLE NULL,
  `cred10` DOUBLE NULL,
  `cred11` DOUBLE NULL,
  `cred12` DOUBLE NULL,
  `saldoant` DOUBLE NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_planocontas_chave` (`chave`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Payment and document kinds.

CREATE TABLE IF NOT EXISTS `formapagto` (
  `codigo` VARCHAR(2) NOT NULL COMMENT 'req',
  `descricao` VARCHAR(50) NULL COMMENT 'req',
  `dias` INT NULL,
  `comissao` DOUBLE NULL,
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Register of fiscal notes and fiscal operation codes.

CREATE TABLE IF NOT EXISTS `nf` (
  `documento` VARCHAR(15) NOT NULL COMMENT 'req',
  `favorecido` INT NOT NULL COMMENT 'req',
  `tipo` VARCHAR(1) NOT NULL COMMENT 'req',
  `emissao` DATE NULL COMMENT 'req',
  `recepcao` DATE NULL COMMENT 'req',
  `serie` VARCHAR(3) NOT NULL DEFAULT '',
  `cfop` VARCHAR(6) NULL,
  `vlrcontabil` DOUBLE NULL,
  `basecalculo` DOUBLE NULL,
  `icmsp` DOUBLE NULL,
  `vlricms` DOUBLE NULL,
  `vlripi` DOUBLE NULL,
  `vlrisentas` DOUBLE NULL,
  `vlroutras` DOUBLE NULL,
  `basesubst` DOUBLE NULL,
  `icmssubst` DOUBLE NULL,
  `vlrfrete` DOUBLE NULL,
  `cancelada` VARCHAR(1) NULL,
  `iss` DOUBLE NULL,
  `vlriss` DOUBLE NULL,
  `motivo` VARCHAR(40) NULL,
  `retencao1` VARCHAR(10) NULL,
  `retencao2` VARCHAR(10) NULL,
  `retencao3` VARCHAR(10) NULL,
  `perc1` DOUBLE NULL,
  `perc2` DOUBLE NULL,
  `perc3` DOUBLE NULL,
  `obsnf` VARCHAR(50) NULL,
  `chaveNfe` VARCHAR(44) NULL,
  `reciboNfe` VARCHAR(40) NULL,
  `protocoloNfe` VARCHAR(40) NULL,
  `xmlNfe` LONGTEXT NULL,
  `obs` TEXT NULL,
  PRIMARY KEY (`documento`, `favorecido`, `tipo`, `serie`),
  KEY `ix_nf_tipo_emissao` (`tipo`, `emissao`),
  KEY `ix_nf_favorecido` (`favorecido`),
  KEY `ix_nf_emissao` (`emissao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- An existing shop's upgrade: what this set-up is about to change over the
-- shop's rows is said before it starts, since over years of notes it takes
-- a while (a table still empty has nothing to upgrade). Each change below
-- runs only where it is still to be made, and none of them holds a table
-- from the program for long: columns are added in place without copying
-- the table, and rows are tied in short batches, each its own transaction,
-- so a terminal at work waits at most about one batch.
--
-- Rows of a registered note still untied, whichever set-up left them so (one
-- stopped before its tie ended, or of a version that kept no mark of it): a
-- stock row of the kind the note's items are written with ("EC") whose
-- number and party are a note's, and a supplier's payable whose `doc` names
-- the number of one of its entry notes (`nota_da_conta`). Each set-up ties
-- them below, read only where the columns are: a shop without them gets
-- them below with every row to tie.
--
-- The number of the entry note a payable's `doc` names: its letters and
-- digits up to the first other character ("810", "810-003" and "810/2" name
-- nº 810, "12A-1" nº 12A; "8100" is nº 8100, never nº 810), none when it
-- begins with neither; a receivable's `nf` is read alike (`nota_do_titulo`
-- below), but a payable never carries a sale's number. The program and this
-- set-up tie and find a note's payables by this one rule.
CREATE OR REPLACE FUNCTION `nota_da_conta`(`doc` VARCHAR(15)) RETURNS VARCHAR(15)
  DETERMINISTIC NO SQL SQL SECURITY INVOKER
  RETURN NULLIF(REGEXP_SUBSTR(`doc`, '^[0-9A-Za-z]+'), '');
SET @movestoque_has_note = (SELECT COUNT(*) FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movestoque' AND COLUMN_NAME = 'nfserie');
SET @docpagar_has_note = (SELECT COUNT(*) FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'docpagar' AND COLUMN_NAME = 'nfserie');
-- This version ties a row typed with a note's number when it is written,
-- and a note registered after its rows takes them then: no program of it
-- leaves a row loose. So the rows are looked for only on a shop last set up
-- by an earlier version, which has no index on the kind and the tie yet; a
-- start over a shop this version set up reads none of them.
SET @tied_when_written = EXISTS (SELECT 1 FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movestoque'
    AND INDEX_NAME = 'ix_movestoque_tipo_nota');
SET @loose_check = IF(@movestoque_has_note = 0 OR @tied_when_written,
  'SET @movestoque_loose = 0',
  'SET @movestoque_loose = EXISTS (SELECT 1 FROM `movestoque` m STRAIGHT_JOIN `nf` n
     ON n.`documento` = m.`documento` AND n.`favorecido` = m.`favorecido`
     WHERE m.`TipoMov` = ''EC'' AND m.`nftipo` IS NULL)');
PREPARE loose_check FROM @loose_check;
EXECUTE loose_check;
DEALLOCATE PREPARE loose_check;
SET @loose_check = IF(@docpagar_has_note = 0 OR @tied_when_written,
  'SET @docpagar_loose = 0',
  'SET @docpagar_loose = EXISTS (SELECT 1 FROM `docpagar` d STRAIGHT_JOIN `nf` n
       ON n.`documento` = `nota_da_conta`(d.`doc`) AND n.`favorecido` = d.`fornecedor`
         AND n.`tipo` = ''E''
       WHERE d.`nfserie` IS NULL)');
PREPARE loose_check FROM @loose_check;
EXECUTE loose_check;
DEALLOCATE PREPARE loose_check;
-- A shop whose columns a set-up of the version before this one added (it
-- kept no marks): where a number and party had notes in more than one
-- series, that set-up tied all their rows to the série-1 note without a
-- word. This set-up names those numbers once, below.
SET @earlier_ties = @movestoque_has_note > 0 AND EXISTS (SELECT 1 FROM `nf`)
  AND NOT EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()
                    AND TABLE_NAME = 'atualizacao_pendente');
-- The set-ups of the versions before this one tied a note's number and
-- party to it whatever the row's kind: a sale's rows, a return's, another
-- stock document's. A shop without the index on the kind and the tie was
-- last set up by one of them: those rows are let go once, below (a shop
-- whose columns are still to be added has no such tie).
SET @loose_check = IF(@movestoque_has_note = 0 OR EXISTS (
    SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
      AND TABLE_NAME = 'movestoque' AND INDEX_NAME = 'ix_movestoque_tipo_nota'),
  'SET @other_kinds_pending = 0',
  'SET @other_kinds_pending = EXISTS (SELECT 1 FROM `movestoque` WHERE `nftipo` IS NOT NULL)');
PREPARE loose_check FROM @loose_check;
EXECUTE loose_check;
DEALLOCATE PREPARE loose_check;
SET @docreceber_has_note = (SELECT COUNT(*) FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'docreceber' AND COLUMN_NAME = 'nfserie');
SET @upgrade_pending = (SELECT CONCAT_WS(', ',
    IF((SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
          AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY' AND COLUMN_NAME = 'serie') = 0
       OR (SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
          AND TABLE_NAME = 'nf' AND COLUMN_NAME = 'propria_numero') = 0
       AND EXISTS (SELECT 1 FROM `nf`),
       'o cadastro de notas fiscais', NULL),
    IF(@movestoque_has_note = 0 AND EXISTS (SELECT 1 FROM `movestoque`) OR @movestoque_loose
       OR @other_kinds_pending,
       'os itens de estoque das notas', NULL),
    IF(@docpagar_has_note = 0 AND EXISTS (SELECT 1 FROM `docpagar`) OR @docpagar_loose,
       'as contas a pagar das notas', NULL),
    IF(@docreceber_has_note = 0 AND EXISTS (SELECT 1 FROM `docreceber`),
       'as contas a receber das notas', NULL),
    IF((SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
          AND TABLE_NAME = 'venda' AND COLUMN_NAME = 'nf_serie') = 0
       AND EXISTS (SELECT 1 FROM `venda`),
       'a série da NF-e de cada venda', NULL)));
SELECT CONCAT('Atualizando o banco da loja (', @upgrade_pending, '): numa loja com anos de ',
              'notas leva alguns minutos; não interrompa.') AS `Atualização do banco da loja`
  FROM DUAL WHERE @upgrade_pending <> '';

-- A note is named by its series too: NF-e 5 of series 1 and of series 2 for
-- one client are two notes. A register made before keeps its rows: a note
-- without series holds the empty one, and the wider key cannot clash with
-- rows the narrower one allowed. The key is changed in place: the table is
-- rebuilt once while the program may go on reading and writing it.
SET @nf_key_has_serie = (SELECT COUNT(*) FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
    AND COLUMN_NAME = 'serie');
-- Once the key holds the series no row can lack one: nothing is read then.
UPDATE `nf` SET `serie` = '' WHERE @nf_key_has_serie = 0 AND `serie` IS NULL;
SET @nf_key_change = IF(@nf_key_has_serie > 0, 'DO 0',
  'ALTER TABLE `nf` MODIFY `serie` VARCHAR(3) NOT NULL DEFAULT \'\', DROP PRIMARY KEY, ADD PRIMARY KEY (`documento`, `favorecido`, `tipo`, `serie`), ALGORITHM=INPLACE');
PREPARE nf_key_change FROM @nf_key_change;
EXECUTE nf_key_change;
DEALLOCATE PREPARE nf_key_change;
-- An issued note is found by its access key (recording, cancelling, refreshing).
CREATE INDEX IF NOT EXISTS `ix_nf_chave` ON `nf` (`chaveNfe`);
-- What the issuing steps look up in the register, computed by the server
-- from each row and indexed so that every look-up is one probe however
-- large the register: `chave_numero`, the issuer, model, series and number
-- the access key of a note the shop issued holds (entry or exit: only the
-- shop's issued notes carry a key), which two keys of one note share; and,
-- for a note of the shop's own numbering (every exit note, and every note
-- it issued, an entry note too) whose number is a whole number,
-- `propria_serie`, its series as a number (a note given none is of series
-- 1; one with letters has none), and `propria_numero`, its number. They are
-- kept in their indexes alone (virtual columns), so an existing register
-- gets them without its rows being copied, and every row of it has them
-- once the set-up has run.
-- A register set up when only exit notes were issued kept stored columns of
-- its exit notes alone (`chave_numero` of the exit notes, `saida_serie`,
-- `saida_numero`): they and their indexes go first, each step without
-- copying the rows (a stored column is dropped in place while the table has
-- no virtual one), and the columns above take their places.
SET @nf_exit_columns = (SELECT COUNT(*) FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf'
    AND (COLUMN_NAME IN ('saida_serie', 'saida_numero')
         OR (COLUMN_NAME = 'chave_numero' AND EXTRA LIKE '%STORED%')));
SET @nf_exit_indexes = IF(@nf_exit_columns = 0, 'DO 0',
  'ALTER TABLE `nf` DROP INDEX IF EXISTS `ix_nf_saida`, DROP INDEX IF EXISTS `ix_nf_chave_numero`');
PREPARE nf_exit_indexes FROM @nf_exit_indexes;
EXECUTE nf_exit_indexes;
DEALLOCATE PREPARE nf_exit_indexes;
SET @nf_exit_drop = IF(@nf_exit_columns = 0, 'DO 0',
  'ALTER TABLE `nf` DROP COLUMN IF EXISTS `saida_serie`, DROP COLUMN IF EXISTS `saida_numero`, DROP COLUMN IF EXISTS `chave_numero`');
PREPARE nf_exit_drop FROM @nf_exit_drop;
EXECUTE nf_exit_drop;
DEALLOCATE PREPARE nf_exit_drop;
ALTER TABLE `nf`
  ADD COLUMN IF NOT EXISTS `chave_numero` VARCHAR(28)
    AS (IF(CHAR_LENGTH(`chaveNfe`) = 44, SUBSTRING(`chaveNfe`, 7, 28), NULL))
    VIRTUAL,
  ADD COLUMN IF NOT EXISTS `propria_serie` INT UNSIGNED
    AS (IF((`tipo` = 'S' OR CHAR_LENGTH(`chaveNfe`) = 44) AND `documento` REGEXP '^[0-9]{1,9}$',
           IF(`serie` REGEXP '^[0-9]{1,9}$', CAST(`serie` AS UNSIGNED),
              IF(IFNULL(`serie`, '') = '', 1, NULL)),
           NULL))
    VIRTUAL,
  ADD COLUMN IF NOT EXISTS `propria_numero` INT UNSIGNED
    AS (IF((`tipo` = 'S' OR CHAR_LENGTH(`chaveNfe`) = 44) AND `documento` REGEXP '^[0-9]{1,9}$',
           CAST(`documento` AS UNSIGNED), NULL))
    VIRTUAL;
-- Both indexes in one pass over the register.
ALTER TABLE `nf` ADD INDEX IF NOT EXISTS `ix_nf_chave_numero` (`chave_numero`),
  ADD INDEX IF NOT EXISTS `ix_nf_propria` (`propria_serie`, `propria_numero`);

CREATE TABLE IF NOT EXISTS `cfop` (
  `codigo` VARCHAR(6) NOT NULL,
  `descricao` VARCHAR(50) NULL,
  `complemento` VARCHAR(150) NULL,
  `icms` DOUBLE NULL,
  PRIMARY KEY (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Company settings, users and the audit trail.

-- parametros has exactly one row and no key: it is changed with
-- "update parametros set" and no where clause.
CREATE TABLE IF NOT EXISTS `parametros` (
  `razaosocial` VARCHAR(50) NULL COMMENT 'req',
  `fantasia` VARCHAR(50) NULL,
  `endereco` VARCHAR(70) NULL,
  `bairro` VARCHAR(30) NULL,
  `cidade` VARCHAR(30) NULL,
  `uf` VARCHAR(2) NULL,
  `fone1` VARCHAR(9) NULL,
  `cnpj` VARCHAR(14) NULL,
  `ie` VARCHAR(14) NULL,
  `numero` INT NULL,
  `contato` VARCHAR(20) NULL,
  `cep` VARCHAR(8) NULL,
  `contacaixa` VARCHAR(5) NULL,
  `contabanco` VARCHAR(5) NULL,
  `recibo` INT NULL,
  `ddd` VARCHAR(2) NULL,
  `DescMax` DOUBLE NULL,
  `pedido` INT NULL,
  `juros1` DOUBLE NULL,
  `multa1` DOUBLE NULL,
  `CRT` VARCHAR(1) NULL,
  `codigo_municipio` VARCHAR(7) NULL,
  `aliicms` DOUBLE NULL,
  `ultnfce` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- senha holds the scrambled password, bytes 0-255 unchanged, hence binary.
-- Passwords are at most 6 characters: the entry fields take no more.
-- Every one-character access level starts at '0' (no access).
CREATE TABLE IF NOT EXISTS `usuarios` (
  `codigo` INT NOT NULL AUTO_INCREMENT,
  `nome` VARCHAR(30) NULL COMMENT 'req',
  `senha` VARBINARY(6) NULL COMMENT 'req',
  `empresas` VARCHAR(1) DEFAULT '0',
  `clientes` VARCHAR(1) DEFAULT '0',
  `fornecedores` VARCHAR(1) DEFAULT '0',
  `usuarios` VARCHAR(1) DEFAULT '0',
  `parametros` VARCHAR(1) DEFAULT '0',
  `contasreceber` VARCHAR(1) DEFAULT '0',
  `contaspagar` VARCHAR(1) DEFAULT '0',
  `contascorrente` VARCHAR(1) DEFAULT '0',
  `planocontas` VARCHAR(1) DEFAULT '0',
  `financeiro` VARCHAR(1) DEFAULT '0',
  `relcadastrais` VARCHAR(1) DEFAULT '0',
  `relfinanceiro` VARCHAR(1) DEFAULT '0',
  `reloperacionais` VARCHAR(1) DEFAULT '0',
  `tabelas` VARCHAR(1) DEFAULT '0',
  `conhecimentos` VARCHAR(1) DEFAULT '0',
  `relgerenciais` VARCHAR(1) DEFAULT '0',
  `romaneio` VARCHAR(1) DEFAULT '0',
  `abastecimento` VARCHAR(1) DEFAULT '0',
  `veiculos` VARCHAR(1) DEFAULT '0',
  `recibo` VARCHAR(1) DEFAULT '0',
  `nome_imp` VARCHAR(10) NULL,
  `rotas` VARCHAR(1) DEFAULT '0',
  `descarrego` VARCHAR(1) DEFAULT '0',
  `controle_prod` VARCHAR(1) DEFAULT '0',
  `pedidos` VARCHAR(1) DEFAULT '0',
  `email` VARCHAR(40) NULL,
  `senhaUsuario` TEXT NULL,
  PRIMARY KEY (`codigo`),
  KEY `ix_usuarios_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Audit trail: rows are only appended; no key.
CREATE TABLE IF NOT EXISTS `rastro` (
  `data` DATE NULL COMMENT 'req',
  `hora` VARCHAR(10) NULL COMMENT 'req',
  `operador` VARCHAR(20) NULL COMMENT 'req',
  `operacao` VARCHAR(1) NULL COMMENT 'req',
  `rotina` VARCHAR(15) NULL COMMENT 'req',
  `historico` VARCHAR(70) NULL COMMENT 'req',
  `favorecido` INT NULL,
  `valor` DOUBLE NULL,
  `obs` VARCHAR(70) NULL,
  KEY `ix_rastro_data_hora` (`data`, `hora`),
  KEY `ix_rastro_rotina_data` (`rotina`, `data`),
  KEY `ix_rastro_operador` (`operador`),
  KEY `ix_rastro_favorecido` (`favorecido`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The sale each return document ("ddmmyy hhnnss", the `documento` of its
-- 'ED' stock rows) brought goods back from: what a sale may still take
-- back is what it sold less what came back under every return of it. Made
-- in one statement with the returns whose note an earlier version printed
-- (its audit row names both numbers); returns it kept no note of name no
-- sale.
CREATE TABLE IF NOT EXISTS `vendadevolucao` (
  `documento` VARCHAR(15) NOT NULL,
  `vendaI` VARCHAR(15) NOT NULL,
  PRIMARY KEY (`documento`, `vendaI`),
  KEY `ix_vendadevolucao_vendaI` (`vendaI`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
  IGNORE SELECT DISTINCT LEFT(SUBSTRING(`historico`, 6), 15) AS `documento`,
                         LEFT(SUBSTRING(`obs`, 11), 15) AS `vendaI`
  FROM `rastro`
  WHERE `rotina` = 'DEVOLUÇÃO' AND `historico` LIKE 'DOC: _%' AND `obs` LIKE 'Nº VENDA: _%';

-- Every number a document was given from the moment it was made ("ddmmyy
-- hhnnss": a sale's return, a document of the stock window, a grouped bank
-- slip's title, a cash-book entry), once: a counter giving the number
-- another one holds uncommitted waits on the key, then takes the next
-- second. Numbers that earlier versions wrote are found in the rows that
-- carry them.
CREATE TABLE IF NOT EXISTS `documento_gerado` (
  `numero` VARCHAR(15) NOT NULL,
  PRIMARY KEY (`numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- IBGE municipalities.

CREATE TABLE IF NOT EXISTS `municipios` (
  `Codigo` VARCHAR(7) NOT NULL,
  `UF` VARCHAR(2) NULL,
  `Municipio` VARCHAR(50) NULL,
  PRIMARY KEY (`Codigo`),
  KEY `ix_municipios_uf_municipio` (`UF`, `Municipio`),
  KEY `ix_municipios_municipio` (`Municipio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Work tables filled and emptied by the treasury reports.

CREATE TABLE IF NOT EXISTS `mapafaturamento` (
  `data` DATE NULL COMMENT 'req',
  `avista` DOUBLE NULL,
  `aprazo` DOUBLE NULL,
  `acumulado` DOUBLE NULL,
  KEY `ix_mapafaturamento_data` (`data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `mapadesembolso` (
  `TipoI` VARCHAR(1) NULL COMMENT 'req',
  `tipo` VARCHAR(2) NULL COMMENT 'req',
  `texto` VARCHAR(40) NULL COMMENT 'req',
  `VlrReceber` DOUBLE NULL,
  `VlrPagar` DOUBLE NULL,
  KEY `ix_mapadesembolso_tipo` (`tipo`),
  KEY `ix_mapadesembolso_texto` (`texto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS `graf_planocontas` (
  `descricao` VARCHAR(50) NULL COMMENT 'req',
  `entrada` DOUBLE NULL,
  `saida` DOUBLE NULL,
  KEY `ix_graf_planocontas_descricao` (`descricao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Bank return lines; no window reads or writes them.
CREATE TABLE IF NOT EXISTS `retorno` (
  `N_Numero` VARCHAR(30) NULL COMMENT 'req',
  `data_pgto` DATE NULL COMMENT 'req',
  `valor_doc` DOUBLE NULL COMMENT 'req',
  `bco` VARCHAR(3) NULL,
  `agencia` VARCHAR(4) NULL,
  `digito` VARCHAR(1) NULL,
  `data_credito` DATE NULL,
  `tarifa` DOUBLE NULL,
  `vlr_recebido` DOUBLE NULL,
  `juros` DOUBLE NULL,
  `liquido` DOUBLE NULL COMMENT 'req',
  `obs` VARCHAR(50) NULL,
  `codretorno` VARCHAR(2) NULL,
  KEY `ix_retorno_n_numero` (`N_Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The life of each NF-e and NFC-e the shop issues, from the number it holds
-- to the authority's answer. A row is written, with the signed document,
-- before the note leaves the program, so that a note whose answer never
-- came is asked about on the next attempt instead of being sent again under
-- another key. One row per model, series and number: a number held here is
-- never offered to another document. A row without a document marks a
-- number the authority holds under a key this program never sent (a note
-- issued elsewhere): no document takes it. `cliente` is the client of the
-- document when the note was held, whom the register's exit note names.
CREATE TABLE IF NOT EXISTS `nfe_emissao` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `modelo` INT NOT NULL,
  `serie` INT NOT NULL,
  `numero` INT NOT NULL,
  `documento` VARCHAR(15) NOT NULL COMMENT 'req',
  `tipomov` VARCHAR(2) NULL,
  `chave` VARCHAR(44) NULL,
  `xml` LONGTEXT NULL,
  `situacao` VARCHAR(15) NOT NULL COMMENT 'req',
  `cstat` INT NULL,
  `xmotivo` VARCHAR(255) NULL,
  `protocolo` VARCHAR(20) NULL,
  `recibo` VARCHAR(20) NULL,
  `cliente` INT NULL,
  `criada` DATETIME NULL,
  `atualizada` DATETIME NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `ux_nfe_emissao_numero` (`modelo`, `serie`, `numero`),
  KEY `ix_nfe_emissao_documento` (`documento`, `modelo`),
  KEY `ix_nfe_emissao_chave` (`chave`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
ALTER TABLE `nfe_emissao` ADD COLUMN IF NOT EXISTS `cliente` INT NULL AFTER `recibo`;

-- The rows of a fiscal note.
-- A note's stock movements carry its kind (`nftipo`) and series (`nfserie`)
-- beside its number (`documento`) and party (`favorecido`); an entry note's
-- payables carry its series beside their supplier and the number their `doc`
-- begins with, and an exit note's receivables its series beside their
-- client and the number their `nf` begins with. One party's notes of one
-- number in two series are two notes, each with its own items and titles. A
-- row of no note (a sale, the stock window, a title typed for no registered
-- note) leaves them null. A shop set up before gets the columns once, and
-- each row of a registered note's number and party is tied to that note
-- (a stock row only of the items' kind): to its série-1 note where there is
-- one (the only series the import knew), else to the note of the first kind
-- and series. Nothing else of the row changes. Every later set-up ties the
-- stock rows and payables still untied the same way, and says how many.
-- The rows of a number that the register holds in more than one note cannot
-- be told apart: the set-up names each such number and party once, when it
-- ties them, for the shop to check in the register.
--
-- A payable is the note's when its `doc` names the note's number by the
-- rule `nota_da_conta` above, one probe per title; a receivable when its
-- `nf` names it by the rule `nota_do_titulo` below; a stock row when it is
-- of the kind the items are written with ("EC"). Each is the program's rule
-- and this set-up's alike.
--
-- A tie still to be made is marked before its column is added and the mark
-- dropped once every row is tied, so a set-up stopped half-way ties them
-- all again on its next run rather than leaving rows untied, and names the
-- numbers whose rows it had tied before it stopped. The table is
-- made with the mark of the earlier version's ties to name, if any, in one
-- statement: no stop leaves the one without the other.
CREATE TABLE IF NOT EXISTS `atualizacao_pendente` (
  `passo` VARCHAR(30) NOT NULL,
  PRIMARY KEY (`passo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
  SELECT 'ligacoes_anteriores' AS `passo` FROM DUAL WHERE @earlier_ties;
INSERT IGNORE INTO `atualizacao_pendente` (`passo`)
  SELECT x.t FROM (SELECT 'movestoque' AS t UNION ALL SELECT 'docpagar'
                   UNION ALL SELECT 'docreceber') x
  WHERE NOT EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
                      AND TABLE_NAME = x.t AND COLUMN_NAME = 'nfserie');
INSERT IGNORE INTO `atualizacao_pendente` (`passo`)
  SELECT 'itens_de_outro_tipo' FROM DUAL WHERE @other_kinds_pending;
SET @movestoque_tie = EXISTS (SELECT 1 FROM `atualizacao_pendente` WHERE `passo` = 'movestoque');
SET @docpagar_tie = EXISTS (SELECT 1 FROM `atualizacao_pendente` WHERE `passo` = 'docpagar');
SET @docreceber_tie = EXISTS (SELECT 1 FROM `atualizacao_pendente` WHERE `passo` = 'docreceber');
SET @earlier_ties = EXISTS (SELECT 1 FROM `atualizacao_pendente`
                            WHERE `passo` = 'ligacoes_anteriores');
SET @other_kinds = EXISTS (SELECT 1 FROM `atualizacao_pendente`
                           WHERE `passo` = 'itens_de_outro_tipo');
ALTER TABLE `movestoque` ADD COLUMN IF NOT EXISTS `nftipo` VARCHAR(1) NULL AFTER `vlricms`,
  ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nftipo`;
-- The stock rows of the items' kind still untied, and those of another
-- kind still tied, each reached through this index alone: a start over a
-- shop with nothing to do reads a few of its entries, never the table.
CREATE INDEX IF NOT EXISTS `ix_movestoque_tipo_nota`
  ON `movestoque` (`TipoMov`, `nftipo`, `documento`, `favorecido`);
ALTER TABLE `docpagar` ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nf`;
ALTER TABLE `docreceber` ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nf`;

-- The number of the exit note a receivable's `nf` names: its letters and
-- digits up to the first other character ("50", "50-1" and "50/2" name nº
-- 50, "1A-001" nº 1A; "501" is nº 501, never nº 50), none when it begins
-- with neither. A sale's titles carry the sale's number in `nf` (the
-- salesperson's code of three digits or more, "-" and six digits or more:
-- "123-000002", in an older shop "123-000002-1"): it names no note, even
-- for a client who holds an exit note nº 123. The program and this set-up
-- tie and find a note's receivables by this one rule. Titles an earlier
-- version tied by another rule are tied again by this one, once: the
-- set-up that first makes the rule marks that step.
INSERT IGNORE INTO `atualizacao_pendente` (`passo`)
  SELECT 'docreceber_regra' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()
                      AND ROUTINE_TYPE = 'FUNCTION' AND ROUTINE_NAME = 'nota_do_titulo');
CREATE OR REPLACE FUNCTION `nota_do_titulo`(`nf` VARCHAR(15)) RETURNS VARCHAR(15)
  DETERMINISTIC NO SQL SQL SECURITY INVOKER
  RETURN IF(`nf` REGEXP '^[0-9]{3,}-[0-9]{6,}(-|$)', NULL,
            NULLIF(REGEXP_SUBSTR(`nf`, '^[0-9A-Za-z]+'), ''));

-- Each number and party of the register once, with the note its rows go
-- to: of any kind for the stock rows (`itens`, kind and series), the entry
-- note for payables and the exit note for receivables (their series).
-- Batches lock only their own rows.
SET @upgrade_isolation = @@SESSION.tx_isolation;
SET SESSION tx_isolation = 'READ-COMMITTED';
DROP TEMPORARY TABLE IF EXISTS `nota_ligada`;
CREATE TEMPORARY TABLE `nota_ligada` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `documento` VARCHAR(15) NOT NULL,
  `favorecido` INT NOT NULL,
  `itens` VARCHAR(4) NULL,
  `pagar` VARCHAR(3) NULL,
  `receber` VARCHAR(3) NULL,
  `notas` INT NOT NULL,
  `entradas` INT NOT NULL,
  `saidas` INT NOT NULL,
  `descricao` TEXT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY (`favorecido`, `documento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- Read only when a tie is still to be made, or the earlier version's to
-- name: once done, the register is not read.
DELIMITER $$
BEGIN NOT ATOMIC
  IF @movestoque_tie OR @docpagar_tie OR @docreceber_tie
     OR @movestoque_loose OR @docpagar_loose OR @earlier_ties THEN
    INSERT INTO `nota_ligada` (`documento`, `favorecido`, `itens`, `pagar`, `receber`,
                               `notas`, `entradas`, `saidas`, `descricao`)
      SELECT `documento`, `favorecido`,
             SUBSTRING(MIN(CONCAT(`serie` <> '1', `tipo`, `serie`)), 2),
             SUBSTRING(MIN(IF(`tipo` = 'E', CONCAT(`serie` <> '1', `serie`), NULL)), 2),
             SUBSTRING(MIN(IF(`tipo` = 'S', CONCAT(`serie` <> '1', `serie`), NULL)), 2),
             COUNT(*), SUM(`tipo` = 'E'), SUM(`tipo` = 'S'),
             IF(COUNT(*) > 1,
                GROUP_CONCAT(IF(`tipo` = 'E', 'entrada', IF(`tipo` = 'S', 'saída', `tipo`)), ' ',
                             IF(`serie` = '', 'sem série', CONCAT('série ', `serie`))
                             ORDER BY `tipo`, `serie` SEPARATOR ', '),
                NULL)
      FROM `nf`
      GROUP BY `documento`, `favorecido`;
  END IF;
END$$
DELIMITER ;
-- The numbers of more than one note whose stock rows or payables are still
-- untied: they go to one of the notes below, and the number is named.
DROP TEMPORARY TABLE IF EXISTS `nota_a_nomear`;
CREATE TEMPORARY TABLE `nota_a_nomear` (
  `id` INT NOT NULL,
  `itens` TINYINT NOT NULL,
  `pagar` TINYINT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;
INSERT INTO `nota_a_nomear` (`id`, `itens`, `pagar`)
  SELECT n.`id`,
         EXISTS (SELECT 1 FROM `movestoque` m
                 WHERE m.`documento` = n.`documento` AND m.`favorecido` = n.`favorecido`
                   AND m.`nftipo` IS NULL AND m.`TipoMov` = 'EC'),
         n.`entradas` > 1 AND EXISTS (SELECT 1 FROM `docpagar` d
                 WHERE d.`fornecedor` = n.`favorecido` AND d.`nfserie` IS NULL
                   AND d.`doc` LIKE CONCAT(n.`documento`, '%')
                   AND `nota_da_conta`(d.`doc`) = n.`documento`)
  FROM `nota_ligada` n
  WHERE n.`notas` > 1;
-- A stock row is tied only when it is of the kind the note's items are
-- written with: a sale's rows, or a stock document's of another kind, that
-- share a note's number and party are not its items. A row already tied
-- stays as it is, and so does a payable, except the rows of another kind
-- the earlier versions tied with the note's: they are let go, once, kind
-- by kind in short batches through the index on the kind and the tie.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE notes INT DEFAULT 0;
  DECLARE untied INT DEFAULT 0;
  SET @movestoque_tied = 0;
  SET @movestoque_untied = 0;
  IF @other_kinds THEN
    FOR k IN (SELECT DISTINCT `TipoMov` AS `kind` FROM `movestoque`
              WHERE NOT (`TipoMov` <=> 'EC')) DO
      REPEAT
        UPDATE `movestoque` SET `nftipo` = NULL, `nfserie` = NULL
          WHERE `TipoMov` <=> k.`kind` AND `nftipo` IS NOT NULL LIMIT 5000;
        SET untied = ROW_COUNT();
        SET @movestoque_untied = @movestoque_untied + untied;
      UNTIL untied = 0 END REPEAT;
    END FOR;
  END IF;
  IF @movestoque_tie OR @movestoque_loose THEN
    SET notes = (SELECT COALESCE(MAX(`id`), 0) FROM `nota_ligada`);
    FOR b IN 0 .. notes DIV 5000 DO
      UPDATE `nota_ligada` n STRAIGHT_JOIN `movestoque` m
          ON m.`documento` = n.`documento` AND m.`favorecido` = n.`favorecido`
            AND m.`nftipo` IS NULL
        SET m.`nftipo` = LEFT(n.`itens`, 1), m.`nfserie` = SUBSTRING(n.`itens`, 2)
        WHERE n.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND m.`TipoMov` = 'EC';
      SET @movestoque_tied = @movestoque_tied + ROW_COUNT();
    END FOR;
  END IF;
END$$
BEGIN NOT ATOMIC
  DECLARE payables INT DEFAULT 0;
  SET @docpagar_tied = 0;
  IF @docpagar_tie OR @docpagar_loose THEN
    SET payables = (SELECT COALESCE(MAX(`cod`), 0) FROM `docpagar`);
    FOR b IN 0 .. payables DIV 5000 DO
      UPDATE `docpagar` d STRAIGHT_JOIN `nota_ligada` n
          ON n.`favorecido` = d.`fornecedor` AND n.`documento` = `nota_da_conta`(d.`doc`)
        SET d.`nfserie` = n.`pagar`
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND n.`pagar` IS NOT NULL
          AND d.`nfserie` IS NULL;
      SET @docpagar_tied = @docpagar_tied + ROW_COUNT();
    END FOR;
  END IF;
END$$
BEGIN NOT ATOMIC
  DECLARE receivables INT DEFAULT 0;
  IF @docreceber_tie THEN
    SET receivables = (SELECT COALESCE(MAX(`cod`), 0) FROM `docreceber`);
    FOR b IN 0 .. receivables DIV 5000 DO
      UPDATE `docreceber` d STRAIGHT_JOIN `nota_ligada` n
          ON n.`favorecido` = d.`cliente` AND n.`documento` = `nota_do_titulo`(d.`nf`)
        SET d.`nfserie` = n.`receber`
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND n.`receber` IS NOT NULL;
    END FOR;
  END IF;
END$$
DELIMITER ;

-- How many rows this run tied, and which numbers of more than one note had
-- rows tied to one of them: those it tied just now, and those an earlier
-- run tied (this version's stopped first run, or the earlier version's,
-- which named none) where every tied row of the number is on that one.
-- Counts are written as the shop reads them ("285.650"): the server's
-- pt_BR locale groups no thousands, de_DE's separators are the same.
SELECT CONCAT_WS(', ',
         IF(@movestoque_tied > 0,
            CONCAT(FORMAT(@movestoque_tied, 0, 'de_DE'),
                   IF(@movestoque_tied = 1, ' item de estoque', ' itens de estoque')), NULL),
         IF(@docpagar_tied > 0,
            CONCAT(FORMAT(@docpagar_tied, 0, 'de_DE'),
                   IF(@docpagar_tied = 1, ' conta a pagar', ' contas a pagar')), NULL))
    AS `Itens e títulos ligados às suas notas`
  FROM DUAL WHERE @movestoque_tied > 0 OR @docpagar_tied > 0;
SELECT CONCAT(FORMAT(@movestoque_untied, 0, 'de_DE'),
              IF(@movestoque_untied = 1, ' linha de estoque', ' linhas de estoque'))
    AS `Vendas e outros movimentos com o número de uma nota, que não são itens dela, desligados da nota`
  FROM DUAL WHERE @movestoque_untied > 0;
UPDATE `nota_a_nomear` s JOIN `nota_ligada` n ON n.`id` = s.`id`
  SET s.`itens` = s.`itens` OR (@movestoque_tie OR @earlier_ties)
        AND EXISTS (SELECT 1 FROM `movestoque` m
              WHERE m.`documento` = n.`documento` AND m.`favorecido` = n.`favorecido`
                AND m.`nftipo` = LEFT(n.`itens`, 1) AND m.`nfserie` = SUBSTRING(n.`itens`, 2))
        AND NOT EXISTS (SELECT 1 FROM `movestoque` m
              WHERE m.`documento` = n.`documento` AND m.`favorecido` = n.`favorecido`
                AND m.`nftipo` IS NOT NULL
                AND NOT (m.`nftipo` <=> LEFT(n.`itens`, 1)
                         AND m.`nfserie` <=> SUBSTRING(n.`itens`, 2))),
      s.`pagar` = s.`pagar` OR (@docpagar_tie OR @earlier_ties) AND n.`entradas` > 1
        AND EXISTS (SELECT 1 FROM `docpagar` d
              WHERE d.`fornecedor` = n.`favorecido` AND d.`nfserie` = n.`pagar`
                AND d.`doc` LIKE CONCAT(n.`documento`, '%')
                AND `nota_da_conta`(d.`doc`) = n.`documento`)
        AND NOT EXISTS (SELECT 1 FROM `docpagar` d
              WHERE d.`fornecedor` = n.`favorecido` AND d.`nfserie` <> n.`pagar`
                AND d.`doc` LIKE CONCAT(n.`documento`, '%')
                AND `nota_da_conta`(d.`doc`) = n.`documento`);
SELECT CONCAT('Nº ', n.`documento`, ' de ',
              IF(n.`entradas` = n.`notas`, 'fornecedor',
                 IF(n.`saidas` = n.`notas`, 'cliente', 'fornecedor/cliente')),
              ' ', n.`favorecido`, ' (', n.`descricao`, '): ',
              CONCAT_WS('; ',
                IF(EXISTS (SELECT 1 FROM `nota_a_nomear` s WHERE s.`id` = n.`id` AND s.`itens`),
                   CONCAT('itens de estoque na ',
                          IF(LEFT(n.`itens`, 1) = 'E', 'entrada', 'saída'), ' ',
                          IF(SUBSTRING(n.`itens`, 2) = '', 'sem série',
                             CONCAT('série ', SUBSTRING(n.`itens`, 2)))),
                   NULL),
                IF(EXISTS (SELECT 1 FROM `nota_a_nomear` s WHERE s.`id` = n.`id` AND s.`pagar`),
                   CONCAT('contas a pagar na entrada ',
                          IF(n.`pagar` = '', 'sem série', CONCAT('série ', n.`pagar`))),
                   NULL),
                IF(@docreceber_tie AND n.`saidas` > 1 AND EXISTS (SELECT 1 FROM `docreceber` d
                     WHERE d.`cliente` = n.`favorecido` AND d.`nfserie` = n.`receber`
                       AND `nota_do_titulo`(d.`nf`) = n.`documento`),
                   CONCAT('contas a receber na saída ',
                          IF(n.`receber` = '', 'sem série', CONCAT('série ', n.`receber`))),
                   NULL)), '.')
    AS `Número com mais de uma nota: itens e títulos ligados a uma só; confira-os no cadastro de notas fiscais`
  FROM `nota_ligada` n
  WHERE n.`notas` > 1
    AND (EXISTS (SELECT 1 FROM `nota_a_nomear` s WHERE s.`id` = n.`id` AND (s.`itens` OR s.`pagar`))
      OR (@docreceber_tie AND n.`saidas` > 1 AND EXISTS (SELECT 1 FROM `docreceber` d
            WHERE d.`cliente` = n.`favorecido` AND d.`nfserie` = n.`receber`
              AND `nota_do_titulo`(d.`nf`) = n.`documento`)))
  ORDER BY n.`favorecido`, n.`documento`;
DROP TEMPORARY TABLE `nota_ligada`;
DROP TEMPORARY TABLE `nota_a_nomear`;
-- The earlier version's ties are named, and those of another kind let go: once.
DELETE FROM `atualizacao_pendente` WHERE `passo` IN ('ligacoes_anteriores', 'itens_de_outro_tipo');

CREATE INDEX IF NOT EXISTS `ix_movestoque_nota`
  ON `movestoque` (`documento`, `favorecido`, `nftipo`, `nfserie`);
DROP INDEX IF EXISTS `ix_movestoque_documento_favorecido` ON `movestoque`;
CREATE INDEX IF NOT EXISTS `ix_docpagar_nota` ON `docpagar` (`fornecedor`, `nfserie`, `doc`);
CREATE INDEX IF NOT EXISTS `ix_docreceber_nota` ON `docreceber` (`cliente`, `nfserie`, `nf`);
DELETE FROM `atualizacao_pendente`
  WHERE `passo` IN ('movestoque', 'docpagar', 'docreceber');

-- Once (see `nota_do_titulo`): a receivable an earlier version tied to a
-- note its `nf` does not name is tied again by the rule, to the client's
-- exit note of the number it names (série 1 where the client has it, else
-- the first series) or to none. Chiefly a sale's titles, which an earlier
-- version tied to the client's exit note of the salesperson's code. In
-- batches, as the ties above; the set-up says how many titles it changed.
SET @titulos_de_venda = 0, @titulos_religados = 0;
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE titles INT DEFAULT 0;
  -- Titles of a column added in this very run were tied by the rule alone:
  -- nothing to read. Where the column was there (an earlier version's run,
  -- to its end or stopped after tying some of them), its ties are read.
  IF @docreceber_has_note > 0 AND EXISTS (SELECT 1 FROM `atualizacao_pendente`
                                          WHERE `passo` = 'docreceber_regra') THEN
    SET titles = (SELECT COALESCE(MAX(`cod`), 0) FROM `docreceber`);
    FOR b IN 0 .. titles DIV 5000 DO
      UPDATE `docreceber` SET `nfserie` = NULL
        WHERE `cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND `nfserie` IS NOT NULL
          AND `nota_do_titulo`(`nf`) IS NULL;
      SET @titulos_de_venda = @titulos_de_venda + ROW_COUNT();
      UPDATE `docreceber` d
        SET d.`nfserie` = (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                             FROM `nf` n
                             WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                               AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S')
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                              AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                              AND n.`serie` = d.`nfserie`);
      SET @titulos_religados = @titulos_religados + ROW_COUNT();
    END FOR;
  END IF;
  DELETE FROM `atualizacao_pendente` WHERE `passo` = 'docreceber_regra';
END$$
DELIMITER ;
SELECT CONCAT(FORMAT(@titulos_de_venda, 0, 'de_DE'),
              IF(@titulos_de_venda = 1, ' conta a receber de venda desligada',
                 ' contas a receber de vendas desligadas'),
              ' da nota fiscal de saída de número igual ao código do vendedor.')
    AS `Contas a receber ligadas de novo às notas fiscais de saída`
  FROM DUAL WHERE @titulos_de_venda > 0
UNION ALL
SELECT CONCAT(FORMAT(@titulos_religados, 0, 'de_DE'),
              IF(@titulos_religados = 1, ' conta a receber ligada', ' contas a receber ligadas'),
              ' de novo à nota fiscal de saída do número do seu campo Nota Fiscal.')
  FROM DUAL WHERE @titulos_religados > 0;

-- The series of the NF-e a sale's number (`nf`) belongs to, written with the
-- number when the sale's note is authorised, and indexed with it so that
-- the highest number of a series is one probe. A sale numbered before the
-- series was kept takes the series of the note this program issued with
-- that number, or series 1 when none did (a number typed by hand); the
-- set-up fills only the sales still without one, a batch at a time, so it
-- reads nothing once done.
ALTER TABLE `venda` ADD COLUMN IF NOT EXISTS `nf_serie` INT NULL AFTER `nf`;
CREATE INDEX IF NOT EXISTS `ix_venda_nf_serie` ON `venda` (`nf_serie`, `nf`);
DROP TEMPORARY TABLE IF EXISTS `venda_serie`;
CREATE TEMPORARY TABLE `venda_serie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `vendaI` VARCHAR(15) NOT NULL,
  `serie` INT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT INTO `venda_serie` (`vendaI`, `serie`)
  SELECT V.`vendaI`, COALESCE((SELECT E.`serie` FROM `nfe_emissao` E
      WHERE E.`modelo` = 55 AND E.`documento` = V.`vendaI` AND E.`numero` = V.`nf`
      ORDER BY E.`id` DESC LIMIT 1), 1)
  FROM `venda` V WHERE V.`nf_serie` IS NULL AND V.`nf` > 0;
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE sales INT DEFAULT 0;
  SET sales = (SELECT COALESCE(MAX(`id`), 0) FROM `venda_serie`);
  FOR b IN 0 .. sales DIV 5000 DO
    UPDATE `venda_serie` s STRAIGHT_JOIN `venda` V ON V.`vendaI` = s.`vendaI`
      SET V.`nf_serie` = s.`serie`
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND V.`nf_serie` IS NULL;
  END FOR;
END$$
DELIMITER ;
DROP TEMPORARY TABLE `venda_serie`;

-- The client who bought a sale closed in several kinds, written by the
-- closing on each of its rows, whose `cliente` is who owes that part (a card
-- operator for a card's part). A sale closed in one kind keeps its buyer in
-- `cliente` and leaves `comprador` null: a closed row's buyer is
-- `COALESCE(comprador, cliente)`, one column whatever the sale's age.
-- The sales an earlier version closed in several kinds kept no buyer on
-- their rows (a sale of more than one row, one its closing's audit row says
-- was paid in several kinds, or one whose only row is a card operator's
-- part); they get it once, as their closing named it: the client of
-- the closing's audit row ("FINAL VENDA - <sale> - PAGTO EM VF", written on
-- the closing's day, never before the sale's), else the client of a part not
-- owed by a card operator (not paid by card first, the highest kind first,
-- as the closing itself chooses), else 0 (no client named). The step is
-- marked before the column is added and unmarked once every such sale holds
-- its buyer, written in batches: a stopped run is finished by the next, and
-- a shop that has them all reads nothing.
-- The version that first added the column kept the buyer of the sales it
-- closed but not of those closed before it: a shop it set up has the column
-- and still the older sales without their buyer. So the step is marked by
-- what this set-up records when the step is done (`atualizacao_feita`),
-- never by the column alone: it runs once on every shop, whichever version
-- set it up last.
CREATE TABLE IF NOT EXISTS `atualizacao_feita` (
  `passo` VARCHAR(30) NOT NULL,
  PRIMARY KEY (`passo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT IGNORE INTO `atualizacao_pendente` (`passo`)
  SELECT 'comprador' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM `atualizacao_feita` WHERE `passo` = 'comprador');
ALTER TABLE `venda` ADD COLUMN IF NOT EXISTS `comprador` INT NULL;
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE sales INT DEFAULT 0;
  IF EXISTS (SELECT 1 FROM `atualizacao_pendente` WHERE `passo` = 'comprador') THEN
    DROP TEMPORARY TABLE IF EXISTS `venda_final`;
    CREATE TEMPORARY TABLE `venda_final` (
      `vendaI` VARCHAR(15) NOT NULL,
      `data` DATE NULL,
      `hora` VARCHAR(10) NULL,
      `favorecido` INT NULL,
      KEY (`vendaI`)
    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
    INSERT INTO `venda_final` (`vendaI`, `data`, `hora`, `favorecido`)
      SELECT LEFT(SUBSTRING_INDEX(SUBSTRING(`historico`, 15), ' - PAGTO EM ', 1), 15), `data`,
             `hora`, `favorecido`
        FROM `rastro`
        WHERE `rotina` = 'CHECKOUT' AND `historico` LIKE 'FINAL VENDA - % - PAGTO EM VF%';
    DROP TEMPORARY TABLE IF EXISTS `venda_comprador`;
    CREATE TEMPORARY TABLE `venda_comprador` (
      `id` INT NOT NULL AUTO_INCREMENT,
      `vendaI` VARCHAR(15) NOT NULL,
      `comprador` INT NOT NULL,
      PRIMARY KEY (`id`)
    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
    INSERT INTO `venda_comprador` (`vendaI`, `comprador`)
      SELECT s.`vendaI`, COALESCE(
          (SELECT f.`favorecido` FROM `venda_final` f
             WHERE f.`vendaI` = s.`vendaI` AND (s.`data` IS NULL OR f.`data` >= s.`data`)
               AND f.`favorecido` > 0
             ORDER BY f.`data` DESC, f.`hora` DESC LIMIT 1),
          (SELECT V.`cliente` FROM `venda` V LEFT JOIN `clientes` C ON C.`codigo` = V.`cliente`
             WHERE V.`vendaI` = s.`vendaI` AND V.`fechada` = 'S' AND V.`cliente` > 0
               AND NOT (V.`formapagto` IN ('CC', 'CD') AND C.`tipo` <=> 'C')
             ORDER BY V.`formapagto` IN ('CC', 'CD'), V.`formapagto` DESC LIMIT 1),
          0)
        FROM (SELECT V.`vendaI`, MIN(V.`data`) AS `data`, COUNT(*) AS `partes`,
                     MAX(V.`formapagto` IN ('CC', 'CD') AND C.`tipo` <=> 'C') AS `operadora`
                FROM `venda` V LEFT JOIN `clientes` C ON C.`codigo` = V.`cliente`
                WHERE V.`fechada` = 'S' AND V.`comprador` IS NULL AND V.`vendaI` IS NOT NULL
                GROUP BY V.`vendaI`) s
        WHERE s.`partes` > 1 OR s.`operadora`
           OR EXISTS (SELECT 1 FROM `venda_final` f WHERE f.`vendaI` = s.`vendaI`
                        AND (s.`data` IS NULL OR f.`data` >= s.`data`));
    SET sales = (SELECT COALESCE(MAX(`id`), 0) FROM `venda_comprador`);
    FOR b IN 0 .. sales DIV 5000 DO
      UPDATE `venda_comprador` s STRAIGHT_JOIN `venda` V ON V.`vendaI` = s.`vendaI`
        SET V.`comprador` = s.`comprador`
        WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND V.`fechada` = 'S'
          AND V.`comprador` IS NULL;
    END FOR;
    DROP TEMPORARY TABLE `venda_comprador`;
    DROP TEMPORARY TABLE `venda_final`;
  END IF;
  INSERT IGNORE INTO `atualizacao_feita` (`passo`) VALUES ('comprador');
  DELETE FROM `atualizacao_pendente` WHERE `passo` = 'comprador';
END$$
DELIMITER ;

-- A deposit row names the service order it was taken for (`sinal_de`), so
-- that deleting the order sees whether its deposit is still waiting at the
-- cashier or went through it. The deposit rows an earlier version wrote kept
-- no mark of their order; they get it once, as the save's audit row names it
-- ("SINAL DA O.S. : <order>", with the client, the deposit and the day): the
-- deposit row of that client, amount and day drawn after the order, with no
-- time, forecast or item of its own. A row that could be either of two
-- orders' deposits (one client, one day, one amount) is left unnamed rather
-- than tied to the wrong order. Marked before the column is added, unmarked
-- once done: a stopped run is finished by the next one.
INSERT IGNORE INTO `atualizacao_pendente` (`passo`)
  SELECT 'sinal_de' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
                      AND TABLE_NAME = 'pedidos' AND COLUMN_NAME = 'sinal_de');
ALTER TABLE `pedidos` ADD COLUMN IF NOT EXISTS `sinal_de` INT NULL AFTER `opcaixa`;
CREATE INDEX IF NOT EXISTS `ix_pedidos_sinal_de` ON `pedidos` (`sinal_de`);
DELIMITER $$
BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM `atualizacao_pendente` WHERE `passo` = 'sinal_de') THEN
    DROP TEMPORARY TABLE IF EXISTS `sinal_candidato`;
    CREATE TEMPORARY TABLE `sinal_candidato` (
      `pedido` INT NOT NULL,
      `sinal` INT NOT NULL,
      KEY (`pedido`),
      KEY (`sinal`)
    ) ENGINE=InnoDB;
    INSERT INTO `sinal_candidato` (`pedido`, `sinal`)
      SELECT s.`pedido`, D.`pedido`
        FROM (SELECT CAST(SUBSTRING(R.`historico`, 17) AS UNSIGNED) AS `pedido`,
                     R.`favorecido`, R.`data`, R.`valor`
                FROM `rastro` R
                WHERE R.`rotina` = 'O.S.' AND R.`operacao` = 'I'
                  AND R.`historico` LIKE 'SINAL DA O.S. : %') s
        JOIN `pedidos` D ON D.`tipo` = 'S' AND D.`cliente` = s.`favorecido`
          AND D.`data` = s.`data` AND ROUND(D.`subtotal`, 2) = ROUND(s.`valor`, 2)
          AND D.`pedido` > s.`pedido` AND D.`hora` IS NULL AND D.`datap` IS NULL
          AND D.`sinal_de` IS NULL
        WHERE NOT EXISTS (SELECT 1 FROM `movpedido` M WHERE M.`venda` = D.`pedido`);
    DROP TEMPORARY TABLE IF EXISTS `sinal_por_pedido`;
    CREATE TEMPORARY TABLE `sinal_por_pedido` (PRIMARY KEY (`pedido`)) ENGINE=InnoDB
      SELECT `pedido` FROM `sinal_candidato` GROUP BY `pedido` HAVING COUNT(*) = 1;
    DROP TEMPORARY TABLE IF EXISTS `pedido_por_sinal`;
    CREATE TEMPORARY TABLE `pedido_por_sinal` (PRIMARY KEY (`sinal`)) ENGINE=InnoDB
      SELECT `sinal` FROM `sinal_candidato` GROUP BY `sinal` HAVING COUNT(*) = 1;
    UPDATE `sinal_candidato` c
      JOIN `sinal_por_pedido` o ON o.`pedido` = c.`pedido`
      JOIN `pedido_por_sinal` u ON u.`sinal` = c.`sinal`
      JOIN `pedidos` D ON D.`pedido` = c.`sinal`
      SET D.`sinal_de` = c.`pedido`
      WHERE D.`sinal_de` IS NULL;
    DROP TEMPORARY TABLE `pedido_por_sinal`;
    DROP TEMPORARY TABLE `sinal_por_pedido`;
    DROP TEMPORARY TABLE `sinal_candidato`;
  END IF;
  DELETE FROM `atualizacao_pendente` WHERE `passo` = 'sinal_de';
END$$
DELIMITER ;
SET SESSION tx_isolation = @upgrade_isolation;
