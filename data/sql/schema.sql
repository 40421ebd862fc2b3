-- Quorvin Ótica: database schema.
--
-- Loaded by scripts/db.sh on every run, so every statement must be safe to
-- repeat: a table missing is made below in the shape the program uses, and
-- a shop's database made by an earlier version is brought to it by the
-- numbered steps at the end of the file, each run once.  Conventions the
-- program relies on:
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

-- Nothing the set-up only reads holds a terminal at work: its checks, and
-- the rows it copies into its work tables, are read without locking, from
-- here to the end of the file, where the session's level is put back.
SET @upgrade_isolation = @@SESSION.tx_isolation;
SET SESSION tx_isolation = 'READ-COMMITTED';

-- The set-up's steps. Each change a version makes to a shop's database (a
-- table's shape, or rows an earlier version wrote otherwise) is one step of
-- this list, numbered in the order the steps run, and recorded in
-- `atualizacao_passo` once it has finished: a step runs only where its
-- number is not recorded. Every step may run again after a stop anywhere
-- inside it: it finishes what is left, and never doubles or undoes what is
-- done. So a set-up stopped anywhere is finished by the next one, whatever
-- it had made by then. A new step takes the next number, at the end of the
-- list. The highest number is the database's version: the build reads the
-- program's own from this list (up to its first ";", so no description
-- holds one), and a program older than the database it reaches refuses to
-- work on it.
DROP TEMPORARY TABLE IF EXISTS `passo_da_lista`;
CREATE TEMPORARY TABLE `passo_da_lista` (
  `passo` INT NOT NULL,
  `descricao` VARCHAR(120) NOT NULL,
  PRIMARY KEY (`passo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT INTO `passo_da_lista` (`passo`, `descricao`) VALUES
  (1, 'A série na chave do cadastro de notas fiscais'),
  (2, 'As colunas da numeração só das notas de saída retiradas do cadastro de notas'),
  (3, 'A numeração própria e a chave de acesso de cada nota, indexadas no cadastro'),
  (4, 'O tipo e a série da nota nos itens de estoque'),
  (5, 'A série da nota nas contas a pagar'),
  (6, 'A série da nota nas contas a receber'),
  (7, 'O índice dos itens de estoque pelo tipo e pela nota'),
  (8, 'As contas a receber ligadas às suas notas de saída'),
  (9, 'As linhas de estoque de outro tipo que uma versão anterior ligou a uma nota, desligadas'),
  (10, 'Os números de várias notas cujas linhas uma versão anterior ligou a uma só, nomeados'),
  (11, 'Os índices dos itens de estoque e dos títulos pela nota'),
  (12, 'As contas a receber que uma versão anterior ligou por outra regra, ligadas de novo'),
  (13, 'A série da NF-e de cada venda'),
  (14, 'O comprador das vendas fechadas em várias formas, e as saídas de estoque em seu nome'),
  (15, 'A O.S. de cada sinal'),
  (16, 'As devoluções ligadas às suas vendas'),
  (17, 'As notas cujo número as regras dos títulos não leem, nomeadas'),
  (18, 'As marcas de atualização das versões anteriores retiradas'),
  (19, 'As contas a pagar que uma versão anterior ligou por outra regra, ligadas de novo'),
  (20, 'As notas emitidas pela loja à parte, e as linhas ligadas a uma nota que não é a sua desligadas'),
  (21, 'As devoluções sem nota impressa de uma versão anterior, que não dizem a venda, nomeadas'),
  (22, 'A nota que cada nota emitida referencia, indexada'),
  (23, 'O comprador das vendas e as linhas ligadas a uma nota que não é a sua, revistos de novo');
-- What an earlier version left behind decides, once, which of the steps a
-- shop it set up still needs: on the first run of this list over such a
-- shop, this one statement reads it (its tables' shape, the marks it kept
-- of a run it did not finish, the rows of another kind it tied), before
-- anything else changes, and records every other step as done as it makes
-- the table. A database with no table yet needs no such decision: every
-- step runs on it and finds nothing to change but the shape. After that,
-- only the table decides.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE earlier BOOLEAN DEFAULT FALSE;
  DROP TEMPORARY TABLE IF EXISTS `havia`;
  CREATE TEMPORARY TABLE `havia` (
    `coisa` VARCHAR(200) NOT NULL,
    PRIMARY KEY (`coisa`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  DROP TEMPORARY TABLE IF EXISTS `passo_preciso`;
  CREATE TEMPORARY TABLE `passo_preciso` (
    `passo` INT NOT NULL,
    PRIMARY KEY (`passo`)
  ) ENGINE=InnoDB;
  IF NOT EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()
                   AND TABLE_NAME = 'atualizacao_passo') THEN
    SET earlier = EXISTS (SELECT 1 FROM information_schema.TABLES
                          WHERE TABLE_SCHEMA = DATABASE());
  END IF;
  IF earlier THEN
    INSERT IGNORE INTO `havia`
      SELECT CONCAT('tabela ', TABLE_NAME) FROM information_schema.TABLES
        WHERE TABLE_SCHEMA = DATABASE()
      UNION ALL
      SELECT CONCAT('coluna ', TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS
        WHERE TABLE_SCHEMA = DATABASE()
      UNION ALL
      SELECT CONCAT('guardada ', TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS
        WHERE TABLE_SCHEMA = DATABASE() AND EXTRA LIKE '%STORED%'
      UNION ALL
      SELECT CONCAT('indice ', TABLE_NAME, '.', INDEX_NAME) FROM information_schema.STATISTICS
        WHERE TABLE_SCHEMA = DATABASE()
      UNION ALL
      SELECT CONCAT('chave ', TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.STATISTICS
        WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'PRIMARY'
      UNION ALL
      SELECT CONCAT('funcao ', ROUTINE_NAME) FROM information_schema.ROUTINES
        WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'FUNCTION';
    -- The marks the versions before this list kept of a step still to do.
    IF 'tabela atualizacao_pendente' IN (SELECT `coisa` FROM `havia`) THEN
      INSERT IGNORE INTO `havia` SELECT CONCAT('marca ', `passo`) FROM `atualizacao_pendente`;
    END IF;
    IF 'tabela nf' IN (SELECT `coisa` FROM `havia`) AND EXISTS (SELECT 1 FROM `nf`) THEN
      INSERT IGNORE INTO `havia` VALUES ('notas');
    END IF;
    -- The versions before the index on the kind and the tie tied a note's
    -- number and party to it whatever the row's kind.
    IF 'coluna movestoque.nftipo' IN (SELECT `coisa` FROM `havia`)
       AND 'indice movestoque.ix_movestoque_tipo_nota' NOT IN (SELECT `coisa` FROM `havia`) THEN
      IF EXISTS (SELECT 1 FROM `movestoque` WHERE `nftipo` IS NOT NULL
                   AND NOT (`TipoMov` <=> 'EC')) THEN
        INSERT IGNORE INTO `havia` VALUES ('outro tipo ligado');
      END IF;
    END IF;
    INSERT INTO `passo_preciso` (`passo`)
      SELECT p.`passo` FROM (
        SELECT 1 AS `passo`, 'tabela nf' IN (SELECT `coisa` FROM `havia`)
                 AND 'chave nf.serie' NOT IN (SELECT `coisa` FROM `havia`) AS `sim`
        UNION ALL
        SELECT 2, EXISTS (SELECT 1 FROM `havia` WHERE `coisa` IN (
                 'guardada nf.chave_numero', 'coluna nf.saida_serie', 'coluna nf.saida_numero'))
        UNION ALL
        SELECT 3, 'tabela nf' IN (SELECT `coisa` FROM `havia`)
                 AND (SELECT COUNT(*) FROM `havia` WHERE `coisa` IN (
                        'coluna nf.propria_numero', 'indice nf.ix_nf_propria',
                        'indice nf.ix_nf_chave_numero', 'indice nf.ix_nf_chave')) < 4
                 OR 'guardada nf.chave_numero' IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 4, 'tabela movestoque' IN (SELECT `coisa` FROM `havia`)
                 AND 'coluna movestoque.nfserie' NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 5, 'tabela docpagar' IN (SELECT `coisa` FROM `havia`)
                 AND 'coluna docpagar.nfserie' NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 6, 'tabela docreceber' IN (SELECT `coisa` FROM `havia`)
                 AND 'coluna docreceber.nfserie' NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 7, 'tabela movestoque' IN (SELECT `coisa` FROM `havia`)
                 AND 'indice movestoque.ix_movestoque_tipo_nota'
                     NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 8, 'tabela docreceber' IN (SELECT `coisa` FROM `havia`)
                 AND ('coluna docreceber.nfserie' NOT IN (SELECT `coisa` FROM `havia`)
                      OR 'marca docreceber' IN (SELECT `coisa` FROM `havia`))
        UNION ALL
        SELECT 9, EXISTS (SELECT 1 FROM `havia` WHERE `coisa` IN (
                 'marca itens_de_outro_tipo', 'outro tipo ligado'))
        UNION ALL
        -- The version before the marks tied the rows of a number of two
        -- séries to the série-1 note without a word; a later one stopped
        -- in its ties had not named them yet.
        SELECT 10, EXISTS (SELECT 1 FROM `havia` WHERE `coisa` IN (
                 'marca ligacoes_anteriores', 'marca movestoque', 'marca docpagar'))
                 OR 'coluna movestoque.nfserie' IN (SELECT `coisa` FROM `havia`)
                    AND 'notas' IN (SELECT `coisa` FROM `havia`)
                    AND 'tabela atualizacao_pendente' NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 11, 'tabela movestoque' IN (SELECT `coisa` FROM `havia`)
                 AND ('indice movestoque.ix_movestoque_nota' NOT IN (SELECT `coisa` FROM `havia`)
                      OR 'indice movestoque.ix_movestoque_documento_favorecido'
                         IN (SELECT `coisa` FROM `havia`))
                 OR 'tabela docpagar' IN (SELECT `coisa` FROM `havia`)
                    AND 'indice docpagar.ix_docpagar_nota' NOT IN (SELECT `coisa` FROM `havia`)
                 OR 'tabela docreceber' IN (SELECT `coisa` FROM `havia`)
                    AND 'indice docreceber.ix_docreceber_nota' NOT IN (SELECT `coisa` FROM `havia`)
        UNION ALL
        SELECT 12, 'coluna docreceber.nfserie' IN (SELECT `coisa` FROM `havia`)
                 AND ('funcao nota_do_titulo' NOT IN (SELECT `coisa` FROM `havia`)
                      OR 'marca docreceber_regra' IN (SELECT `coisa` FROM `havia`))
        UNION ALL
        SELECT 13, 'tabela venda' IN (SELECT `coisa` FROM `havia`)
                 AND ('coluna venda.nf_serie' NOT IN (SELECT `coisa` FROM `havia`)
                      OR 'indice venda.ix_venda_nf_serie' NOT IN (SELECT `coisa` FROM `havia`))
        -- Once on every shop an earlier version set up: its program may
        -- have written such rows after any of its set-ups.
        UNION ALL SELECT 14, TRUE
        UNION ALL SELECT 15, TRUE
        UNION ALL SELECT 16, TRUE
        UNION ALL SELECT 17, TRUE
        UNION ALL
        SELECT 18, EXISTS (SELECT 1 FROM `havia` WHERE `coisa` IN (
                 'tabela atualizacao_pendente', 'tabela atualizacao_feita'))
        UNION ALL
        -- Payables tied before the column is added are tied by the rule
        -- alone; a version that had it may have tied them by another.
        SELECT 19, 'coluna docpagar.nfserie' IN (SELECT `coisa` FROM `havia`)
        UNION ALL SELECT 20, TRUE
        UNION ALL SELECT 21, TRUE
        UNION ALL
        SELECT 22, 'tabela nfe_emissao' IN (SELECT `coisa` FROM `havia`)
                 AND 'coluna nfe_emissao.referencia' NOT IN (SELECT `coisa` FROM `havia`)) p
      WHERE p.`sim`;
  ELSE
    INSERT INTO `passo_preciso` (`passo`) SELECT `passo` FROM `passo_da_lista`;
  END IF;
  CREATE TABLE IF NOT EXISTS `atualizacao_passo` (
    `passo` INT NOT NULL,
    `descricao` VARCHAR(120) NOT NULL,
    `feito` DATETIME NOT NULL,
    PRIMARY KEY (`passo`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
    SELECT l.`passo`, l.`descricao`, NOW() AS `feito` FROM `passo_da_lista` l
      WHERE l.`passo` NOT IN (SELECT `passo` FROM `passo_preciso`);
  DROP TEMPORARY TABLE `havia`;
  DROP TEMPORARY TABLE `passo_preciso`;
END$$
-- A set-up older than the database (an older checkout's) would run its
-- older steps over what a later version changed: it stops here, changing
-- nothing.
BEGIN NOT ATOMIC
  IF (SELECT MAX(`passo`) FROM `atualizacao_passo`) > (SELECT MAX(`passo`) FROM `passo_da_lista`)
  THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
      'O banco de dados da loja foi atualizado por uma versão mais nova do programa: traga essa versão para esta pasta do programa e rode a instalação de novo.';
  END IF;
END$$
DELIMITER ;

-- A change of a table's shape while the shop works on it: each such
-- statement takes the table only when no terminal's transaction holds it,
-- never waiting for it, so that a terminal's statements never queue behind
-- it, and is tried again a moment later while one does (or the server
-- chose it as a deadlock's victim). No statement says a `WAIT` of its own:
-- the server takes that bound for the storage engine's waits too (a
-- fraction of a second is none at all), and every change ends by writing
-- the engine's statistics, which its own statistics thread may be writing
-- at that moment: a change so cut is undone whole and made again from the
-- start (an index built again), and a rename so cut is left half done.
-- A terminal that holds it for minutes (one left open in a transaction)
-- stops the set-up, naming the table; the next run goes on from there.
-- The register's copy (step 20) is written through it too, a batch at a
-- time, each batch tried again alike when it waits too long on a row.
-- Every change of a table's shape below goes through it, those a shop set
-- up before takes at every start too (an index or a column added where
-- missing): made here and dropped once the last such change is made, at
-- the end of the file.
DELIMITER $$
CREATE OR REPLACE PROCEDURE `atualizacao_sem_fila`(`tabela` VARCHAR(64), `sentenca` TEXT)
  SQL SECURITY INVOKER
BEGIN
  DECLARE waited BIGINT DEFAULT @@SESSION.lock_wait_timeout;
  DECLARE since DATETIME(6) DEFAULT NOW(6);
  DECLARE done BOOLEAN DEFAULT FALSE;
  DECLARE busy TEXT;
  WHILE NOT done DO
    BEGIN
      DECLARE EXIT HANDLER FOR 1205, 1213
        BEGIN
          SET SESSION lock_wait_timeout = waited;
          IF NOW(6) > since + INTERVAL 5 MINUTE THEN
            SET busy = CONCAT('A atualização do banco da loja esperou 5 minutos que os terminais ',
                              'soltassem a tabela ', `tabela`, ': feche o programa nos ',
                              'terminais e rode a instalação de novo (ela continua de onde parou).');
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = busy;
          END IF;
          DO SLEEP(0.1);
        END;
      SET SESSION lock_wait_timeout = 0;
      EXECUTE IMMEDIATE `sentenca`;
      SET SESSION lock_wait_timeout = waited;
      SET done = TRUE;
    END;
  END WHILE;
END$$
DELIMITER ;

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
CALL `atualizacao_sem_fila`('fornecedores', 'CREATE INDEX IF NOT EXISTS `ix_fornecedores_funcao`
  ON `fornecedores` (`funcao`)');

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
CALL `atualizacao_sem_fila`('venda', 'CREATE INDEX IF NOT EXISTS `ix_venda_nf` ON `venda` (`nf`)');
-- A sale's NF-e series (`nf_serie`) and who bought a sale closed in several
-- kinds (`comprador`): added by steps 13 and 14 at the end of this file.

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

-- The open titles a grouped bank slip took the place of, as they were, each
-- with the sale it was of and the slip's number (`grupo`: the slip title's
-- `doc` and the sales' `venda_agrupada`): when the slip's title goes while
-- open, its sales get their own titles back from here. A slip an earlier
-- version grouped kept none.
CREATE TABLE IF NOT EXISTS `docreceber_agrupado` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `grupo` VARCHAR(15) NOT NULL,
  `vendaI` VARCHAR(15) NOT NULL,
  `cliente` INT NULL,
  `tipo` VARCHAR(2) NULL,
  `doc` VARCHAR(15) NULL,
  `nf` VARCHAR(15) NULL,
  `nfserie` VARCHAR(3) NULL,
  `emissao` DATE NULL,
  `vencto` DATE NULL,
  `valor` DOUBLE NULL,
  `liquido` DOUBLE NULL,
  `localcob` VARCHAR(30) NULL,
  `N_Numero` VARCHAR(20) NULL,
  `banco` INT NULL,
  `ag` VARCHAR(10) NULL,
  `ContaCorrente` VARCHAR(5) NULL,
  `cheque` INT NULL,
  `obs` VARCHAR(150) NULL,
  `comissao` DOUBLE NULL,
  `vendedor` INT NULL,
  `empresa` INT NULL,
  PRIMARY KEY (`id`),
  KEY `ix_docreceber_agrupado_grupo` (`grupo`),
  KEY `ix_docreceber_agrupado_vendai` (`vendaI`)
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
CALL `atualizacao_sem_fila`('financeiro', 'CREATE INDEX IF NOT EXISTS `ix_financeiro_historico`
  ON `financeiro` (`historico`)');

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
CALL `atualizacao_sem_fila`('contascorrente_saldo', 'ALTER TABLE `contascorrente_saldo`
  ADD COLUMN IF NOT EXISTS `SaldoAntTransportado` TINYINT(1) NOT NULL DEFAULT 0 AFTER `cred12`');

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

-- `propria`: 1 for an entry note the shop issued (an NF-e registered by
-- its access key), which is another note than a supplier's of the same
-- number, série and party code (step 20).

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
  `propria` TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (`documento`, `favorecido`, `tipo`, `serie`, `propria`),
  KEY `ix_nf_tipo_emissao` (`tipo`, `emissao`),
  KEY `ix_nf_favorecido` (`favorecido`),
  KEY `ix_nf_emissao` (`emissao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;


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
-- back is what it sold less what came back under every return of it. The
-- returns an earlier program printed the note of are tied by step 16.
CREATE TABLE IF NOT EXISTS `vendadevolucao` (
  `documento` VARCHAR(15) NOT NULL,
  `vendaI` VARCHAR(15) NOT NULL,
  PRIMARY KEY (`documento`, `vendaI`),
  KEY `ix_vendadevolucao_vendaI` (`vendaI`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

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
  -- The key of the note this one names as its reference (a return's, the
  -- note of the sale the goods came back from), read from its own XML by
  -- the server as the row is written (its triggers, below; step 22 for the
  -- rows written before).
  `referencia` VARCHAR(44) NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `ux_nfe_emissao_numero` (`modelo`, `serie`, `numero`),
  KEY `ix_nfe_emissao_documento` (`documento`, `modelo`),
  KEY `ix_nfe_emissao_chave` (`chave`),
  KEY `ix_nfe_emissao_referencia` (`referencia`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CALL `atualizacao_sem_fila`('nfe_emissao', 'ALTER TABLE `nfe_emissao`
  ADD COLUMN IF NOT EXISTS `cliente` INT NULL AFTER `recibo`');

-- A shop's database brought to the shape above: the steps of the list at
-- the top of this file, in their order, and after some of them the rows a
-- program older than the database may still write, looked for at every
-- start through an index (the README's upgrade: a program older than the
-- database refuses to work on it, but the version before the list looked
-- at no version, and one at work when the database was upgraded goes on
-- until it is closed).
--
-- How far the set-up has read the audit trail for such rows: the day of
-- the last start, so the next reads from the day before it on, through
-- the index on the routine and the day.
CREATE TABLE IF NOT EXISTS `atualizacao_leitura` (
  `leitura` VARCHAR(30) NOT NULL,
  `dia` DATE NOT NULL,
  PRIMARY KEY (`leitura`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
SET @rastro_ate = CURDATE();
SET @rastro_desde = (SELECT `dia` - INTERVAL 1 DAY FROM `atualizacao_leitura`
                     WHERE `leitura` = 'rastro');
-- A step writes its number with this, as its last statement.
SET @passo_feito = 'INSERT INTO `atualizacao_passo` (`passo`, `descricao`, `feito`)
  SELECT `passo`, `descricao`, NOW() FROM `passo_da_lista` WHERE `passo` = ?';
PREPARE passo_feito FROM @passo_feito;

-- Step 23. Steps 14 and 20 now also take a sale's buyer from the audit row
-- of its client's last change, and let go the rows tied to a note that
-- does not own them by the one rule, naming the undecidable. A shop an
-- earlier version set up or upgraded has them recorded as that version
-- ran them: here they go from the record, in the transaction that records
-- this step, and run again whole below, once; and the start's tie reads
-- every untied row once more, as its first reading does, so that what
-- step 20 lets go is tied again by the rule. A stop anywhere after it
-- leaves them unrecorded, for the next run to finish; where neither is
-- recorded yet, they run anyway and this step only records itself.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 23) THEN
    START TRANSACTION;
    IF EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 20) THEN
      DELETE FROM `atualizacao_leitura` WHERE `leitura` = 'novos';
    END IF;
    DELETE FROM `atualizacao_passo` WHERE `passo` IN (14, 20);
    EXECUTE passo_feito USING 23;
    COMMIT;
  END IF;
END$$
DELIMITER ;

-- What programs older than the database wrote since the last start, for
-- the start to read instead of the tables: the server notes, as each row
-- is written, a stock row of the items' kind (tied or not: an older
-- program ties by its own rule), a payable written or given another
-- number, série or supplier, and a note registered. The start reads the
-- notes up to the last one it finds, and takes them away once it is done
-- with them; those written meanwhile wait for the next start. What a
-- program of the database's version writes is not noted: it ties its rows
-- by this version's rules as it writes them, and they keep those ties.
-- Nor is what the set-up itself writes (a session of the account that
-- runs it): it looks after it itself.
CREATE TABLE IF NOT EXISTS `atualizacao_novo` (
  `id` BIGINT NOT NULL AUTO_INCREMENT,
  `tabela` VARCHAR(10) NOT NULL,
  `documento` VARCHAR(15) NULL,
  `favorecido` INT NULL,
  `cod` INT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The numbers of more than one entry note whose rows the start's tie
-- (below) sends to one of them, kept aside until they are named.
CREATE TABLE IF NOT EXISTS `atualizacao_a_nomear` (
  `favorecido` INT NOT NULL,
  `documento` VARCHAR(15) NOT NULL,
  `itens` TINYINT NOT NULL DEFAULT 0,
  `pagar` TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (`favorecido`, `documento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The routines (procedures.sql) and the first data (seed.sql) the set-up
-- loads after this file, each recorded at its end with the highest step
-- then done and its record taken back at its start: the database is of a
-- version only once both are recorded with it (data/DatabaseVersion), so a
-- set-up stopped between two files or inside one, its steps all done but
-- the routines still an earlier version's, leaves a database no program
-- works on.
CREATE TABLE IF NOT EXISTS `atualizacao_carga` (
  `arquivo` VARCHAR(30) NOT NULL,
  `versao` INT NOT NULL,
  `feito` DATETIME NOT NULL,
  PRIMARY KEY (`arquivo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- What the set-up has to tell the shop (a row it could not judge, how many
-- it changed), one line a row: kept here in the same transaction as the
-- change it tells of, and shown by the one statement that deletes it
-- (after the step that writes it, one for each heading), so that a stop
-- anywhere neither loses a line nor shows one twice. `chave` is what the
-- line is about, once a step; a count line's `n` grows with each batch and
-- its text is written when it is shown. The start's own lines (under a
-- heading of no step's) are kept under 0.
CREATE TABLE IF NOT EXISTS `atualizacao_aviso` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `passo` INT NOT NULL,
  `chave` VARCHAR(100) NOT NULL,
  `n` INT NOT NULL DEFAULT 0,
  `texto` TEXT NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `ux_atualizacao_aviso` (`passo`, `chave`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The number of the entry note a payable's `doc` names: its letters and
-- digits up to the first other character ("810", "810-003" and "810/2" name
-- nº 810, "12A-1" nº 12A; "8100" is nº 8100, never nº 810), none when it
-- begins with neither; a receivable's `nf` is read alike (`nota_do_titulo`
-- below), but a payable never carries a sale's number. The program and this
-- set-up tie and find a note's payables by this one rule. A note whose own
-- number holds another character ("810-A") is never read back so: the
-- register refuses such a number, and the set-up names once those it
-- holds (step 17).
CREATE OR REPLACE FUNCTION `nota_da_conta`(`doc` VARCHAR(15)) RETURNS VARCHAR(15)
  DETERMINISTIC NO SQL SQL SECURITY INVOKER
  RETURN NULLIF(REGEXP_SUBSTR(`doc`, '^[0-9A-Za-z]+'), '');
-- The number of the exit note a receivable's `nf` names: its letters and
-- digits up to the first other character ("50", "50-1" and "50/2" name nº
-- 50, "1A-001" nº 1A; "501" is nº 501, never nº 50), none when it begins
-- with neither. A sale's titles carry the sale's number in `nf` (the
-- salesperson's code of three digits or more, "-" and six digits or more:
-- "123-000002", in an older shop "123-000002-1"): it names no note, even
-- for a client who holds an exit note nº 123. The program and this set-up
-- tie and find a note's receivables by this one rule; titles an earlier
-- version tied by another rule are tied again by this one, once (step 12).
CREATE OR REPLACE FUNCTION `nota_do_titulo`(`nf` VARCHAR(15)) RETURNS VARCHAR(15)
  DETERMINISTIC NO SQL SQL SECURITY INVOKER
  RETURN IF(`nf` REGEXP '^[0-9]{3,}-[0-9]{6,}(-|$)', NULL,
            NULLIF(REGEXP_SUBSTR(`nf`, '^[0-9A-Za-z]+'), ''));
-- Whether the registered note of a number, party, kind and série takes the
-- rows tied to it (step 20): never an entry note the shop issued (its
-- access key), and a cancelled note only where no live note of its number,
-- party and kind stands. The start judges by it every row written since
-- the start before, tied or not (a stock row of the items' kind besides
-- goes to an exit note only where its code is a client's alone).
CREATE OR REPLACE FUNCTION `nota_que_liga`(`numero` VARCHAR(15), `parte` INT,
                                           `tipo_nota` VARCHAR(1), `serie_nota` VARCHAR(3))
  RETURNS BOOLEAN READS SQL DATA SQL SECURITY INVOKER
  RETURN EXISTS (SELECT 1 FROM `nf` n
                   WHERE n.`documento` = `numero` AND n.`favorecido` = `parte`
                     AND n.`tipo` = `tipo_nota` AND n.`serie` = `serie_nota`
                     AND (n.`tipo` = 'S' OR n.`chave_numero` IS NULL)
                     AND (NOT n.`cancelada` <=> 'S'
                          OR NOT EXISTS (SELECT 1 FROM `nf` o
                                           WHERE o.`documento` = n.`documento`
                                             AND o.`favorecido` = n.`favorecido`
                                             AND o.`tipo` = n.`tipo`
                                             AND (o.`tipo` = 'S' OR o.`chave_numero` IS NULL)
                                             AND NOT o.`cancelada` <=> 'S')));

-- What this run is about to change over the shop's rows is said before it
-- starts, since over years of notes it takes a while: the steps still to
-- run over tables that hold rows, and, over a shop an earlier version set
-- up before the index on the kind and the tie (step 7), the rows of
-- registered notes its program left untied (tied below).
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE loose_items BOOLEAN DEFAULT FALSE;
  DECLARE loose_payables BOOLEAN DEFAULT FALSE;
  DECLARE other_kinds BOOLEAN DEFAULT FALSE;
  -- Where the columns are already there.
  IF EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 4)
     AND NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 9) THEN
    SET other_kinds = EXISTS (SELECT 1 FROM `movestoque` WHERE `nftipo` IS NOT NULL
                                AND NOT (`TipoMov` <=> 'EC'));
  END IF;
  IF EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 4)
     AND NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 7) THEN
    SET loose_items = EXISTS (SELECT 1 FROM `movestoque` m STRAIGHT_JOIN `nf` n
                                ON n.`documento` = m.`documento`
                                  AND n.`favorecido` = m.`favorecido` AND n.`tipo` = 'E'
                              WHERE m.`TipoMov` = 'EC' AND m.`nftipo` IS NULL);
  END IF;
  IF EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 5)
     AND NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 7) THEN
    SET loose_payables = EXISTS (
      SELECT 1 FROM (SELECT DISTINCT `fornecedor` FROM `docpagar`) s
        STRAIGHT_JOIN `docpagar` d ON d.`fornecedor` = s.`fornecedor` AND d.`nfserie` IS NULL
        STRAIGHT_JOIN `nf` n ON n.`documento` = `nota_da_conta`(d.`doc`)
          AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E');
  END IF;
  SELECT CONCAT('Atualizando o banco da loja (', w.`what`, '): numa loja com anos de ',
                'notas leva alguns minutos; não interrompa.') AS `Atualização do banco da loja`
    FROM (SELECT CONCAT_WS(', ',
            IF(EXISTS (SELECT 1 FROM `passo_da_lista` l WHERE l.`passo` IN (1, 2, 3)
                         AND l.`passo` NOT IN (SELECT `passo` FROM `atualizacao_passo`))
               AND EXISTS (SELECT 1 FROM `nf`),
               'o cadastro de notas fiscais', NULL),
            IF(4 NOT IN (SELECT `passo` FROM `atualizacao_passo`)
                 AND EXISTS (SELECT 1 FROM `movestoque`)
               OR loose_items
               OR other_kinds,
               'os itens de estoque das notas', NULL),
            IF(5 NOT IN (SELECT `passo` FROM `atualizacao_passo`)
                 AND EXISTS (SELECT 1 FROM `docpagar`)
               OR loose_payables,
               'as contas a pagar das notas', NULL),
            IF(6 NOT IN (SELECT `passo` FROM `atualizacao_passo`)
                 AND EXISTS (SELECT 1 FROM `docreceber`),
               'as contas a receber das notas', NULL),
            IF(13 NOT IN (SELECT `passo` FROM `atualizacao_passo`)
                 AND EXISTS (SELECT 1 FROM `venda`),
               'a série da NF-e de cada venda', NULL)) AS `what`) w
    WHERE w.`what` <> '';
END$$
DELIMITER ;

-- Step 1. A note is named by its series too: NF-e 5 of series 1 and of
-- series 2 for one client are two notes. A register made before keeps its
-- rows: a note without series holds the empty one (given a batch at a
-- time), and the wider key cannot clash with rows the narrower one
-- allowed. The key is changed in place: the table is rebuilt once while
-- the program may go on reading and writing it.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE notes INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 1) THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                     AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
                     AND COLUMN_NAME = 'serie') THEN
      DROP TEMPORARY TABLE IF EXISTS `nota_sem_serie`;
      CREATE TEMPORARY TABLE `nota_sem_serie` (
        `id` INT NOT NULL AUTO_INCREMENT,
        `documento` VARCHAR(15) NOT NULL,
        `favorecido` INT NOT NULL,
        `tipo` VARCHAR(1) NOT NULL,
        PRIMARY KEY (`id`)
      ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
      INSERT INTO `nota_sem_serie` (`documento`, `favorecido`, `tipo`)
        SELECT `documento`, `favorecido`, `tipo` FROM `nf` WHERE `serie` IS NULL;
      SET notes = (SELECT COALESCE(MAX(`id`), 0) FROM `nota_sem_serie`);
      FOR b IN 0 .. notes DIV 5000 DO
        UPDATE `nota_sem_serie` s STRAIGHT_JOIN `nf` n
            ON n.`documento` = s.`documento` AND n.`favorecido` = s.`favorecido`
              AND n.`tipo` = s.`tipo`
          SET n.`serie` = ''
          WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND n.`serie` IS NULL;
      END FOR;
      DROP TEMPORARY TABLE `nota_sem_serie`;
      CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
        MODIFY `serie` VARCHAR(3) NOT NULL DEFAULT \'\', DROP PRIMARY KEY,
        ADD PRIMARY KEY (`documento`, `favorecido`, `tipo`, `serie`), ALGORITHM=INPLACE');
    END IF;
    EXECUTE passo_feito USING 1;
  END IF;
END$$
DELIMITER ;

-- Steps 2 and 3. What the issuing steps look up in the register, computed
-- by the server from each row and indexed so that every look-up is one
-- probe however large the register: `chave_numero`, the issuer, model,
-- series and number the access key of a note the shop issued holds (entry
-- or exit: only the shop's issued notes carry a key), which two keys of
-- one note share; and, for a note of the shop's own numbering (every exit
-- note, and every note it issued, an entry note too) whose number is a
-- whole number, `propria_serie`, its series as a number (a note given none
-- is of series 1; one with letters has none), and `propria_numero`, its
-- number. An issued note is found by its access key (`ix_nf_chave`:
-- recording, cancelling, refreshing). They are kept in their indexes alone
-- (virtual columns), so an existing register gets them without its rows
-- being copied, and every row of it has them once the set-up has run. A
-- register set up when only exit notes were issued kept stored columns of
-- its exit notes alone (`chave_numero` of the exit notes, `saida_serie`,
-- `saida_numero`): they and their indexes go first (step 2), each change
-- without copying the rows (a stored column is dropped in place while the
-- table has no virtual one), and the columns above take their places.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 2) THEN
    IF EXISTS (SELECT 1 FROM information_schema.COLUMNS
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf'
                 AND (COLUMN_NAME IN ('saida_serie', 'saida_numero')
                      OR (COLUMN_NAME = 'chave_numero' AND EXTRA LIKE '%STORED%'))) THEN
      CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
        DROP INDEX IF EXISTS `ix_nf_saida`, DROP INDEX IF EXISTS `ix_nf_chave_numero`');
      CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
        DROP COLUMN IF EXISTS `saida_serie`, DROP COLUMN IF EXISTS `saida_numero`,
        DROP COLUMN IF EXISTS `chave_numero`');
    END IF;
    EXECUTE passo_feito USING 2;
  END IF;
END$$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 3) THEN
    CALL `atualizacao_sem_fila`('nf', 'CREATE INDEX IF NOT EXISTS `ix_nf_chave`
      ON `nf` (`chaveNfe`)');
    CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
      ADD COLUMN IF NOT EXISTS `chave_numero` VARCHAR(28)
        AS (IF(CHAR_LENGTH(`chaveNfe`) = 44, SUBSTRING(`chaveNfe`, 7, 28), NULL))
        VIRTUAL,
      ADD COLUMN IF NOT EXISTS `propria_serie` INT UNSIGNED
        AS (IF((`tipo` = \'S\' OR CHAR_LENGTH(`chaveNfe`) = 44)
                 AND `documento` REGEXP \'^[0-9]{1,9}$\',
               IF(`serie` REGEXP \'^[0-9]{1,9}$\', CAST(`serie` AS UNSIGNED),
                  IF(IFNULL(`serie`, \'\') = \'\', 1, NULL)),
               NULL))
        VIRTUAL,
      ADD COLUMN IF NOT EXISTS `propria_numero` INT UNSIGNED
        AS (IF((`tipo` = \'S\' OR CHAR_LENGTH(`chaveNfe`) = 44)
                 AND `documento` REGEXP \'^[0-9]{1,9}$\',
               CAST(`documento` AS UNSIGNED), NULL))
        VIRTUAL');
    -- Both indexes in one pass over the register. Where the register's
    -- key is still to take `propria` (step 20), they are made with the copy
    -- of the register that takes its place: no program at work reads them
    -- before this list's steps (those of the versions before it had no
    -- such columns).
    IF EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 20)
       OR EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                    AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
                    AND COLUMN_NAME = 'propria') THEN
      CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
        ADD INDEX IF NOT EXISTS `ix_nf_chave_numero` (`chave_numero`),
        ADD INDEX IF NOT EXISTS `ix_nf_propria` (`propria_serie`, `propria_numero`)');
    END IF;
    EXECUTE passo_feito USING 3;
  END IF;
END$$
DELIMITER ;

-- Steps 4 to 12: the rows of a fiscal note. A note's stock movements carry
-- its kind (`nftipo`) and series (`nfserie`) beside its number
-- (`documento`) and party (`favorecido`); an entry note's payables carry
-- its series beside their supplier and the number their `doc` names, and
-- an exit note's receivables its series beside their client and the number
-- their `nf` names. One party's notes of one number in two series are two
-- notes, each with its own items and titles. A row of no note (a sale, the
-- stock window, a title typed for no registered note) leaves them null.
-- A payable is the note's when its `doc` names the note's number by the
-- rule `nota_da_conta`; a receivable when its `nf` names it by the rule
-- `nota_do_titulo`; a stock row when it is of the kind an entry note's
-- items are written with ("EC"), and only ever an entry note's: a
-- supplier's purchase and a client's exit note of one number and code are
-- not each other's. Each is the program's rule and this set-up's alike.
-- A shop set up before gets the columns once (steps 4 to 6), and each row
-- of a registered note's number and party is tied to that note: to its
-- série-1 note where there is one (the only series the import knew), else
-- to the note of the first series. Nothing else of the row changes.
--
-- Step 4. The stock movements' columns of the note's kind and series.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 4) THEN
    CALL `atualizacao_sem_fila`('movestoque', 'ALTER TABLE `movestoque`
      ADD COLUMN IF NOT EXISTS `nftipo` VARCHAR(1) NULL AFTER `vlricms`,
      ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nftipo`');
    EXECUTE passo_feito USING 4;
  END IF;
END$$
DELIMITER ;

-- Step 5. The payables' column of the note's series.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 5) THEN
    CALL `atualizacao_sem_fila`('docpagar', 'ALTER TABLE `docpagar`
      ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nf`');
    EXECUTE passo_feito USING 5;
  END IF;
END$$
DELIMITER ;

-- Step 6. The receivables' column of the note's series.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 6) THEN
    CALL `atualizacao_sem_fila`('docreceber', 'ALTER TABLE `docreceber`
      ADD COLUMN IF NOT EXISTS `nfserie` VARCHAR(3) NULL AFTER `nf`');
    EXECUTE passo_feito USING 6;
  END IF;
END$$
DELIMITER ;

-- Step 7. The index of the stock rows by their kind and note: the stock
-- rows of the items' kind still untied, and those of another kind still
-- tied, each reached through this index alone.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 7) THEN
    CALL `atualizacao_sem_fila`('movestoque', 'CREATE INDEX IF NOT EXISTS `ix_movestoque_tipo_nota`
      ON `movestoque` (`TipoMov`, `nftipo`, `documento`, `favorecido`)');
    EXECUTE passo_feito USING 7;
  END IF;
END$$
DELIMITER ;

-- The column of the note a note names as its reference, on a shop set up
-- before it: added in place, no row copied (step 22 fills it for the rows
-- already written), before the triggers that fill it are made below.
CALL `atualizacao_sem_fila`('nfe_emissao', 'ALTER TABLE `nfe_emissao`
  ADD COLUMN IF NOT EXISTS `referencia` VARCHAR(44) NULL, ALGORITHM=INSTANT');
-- The numbers to void are found by their notes' state (refused or never
-- sent), and a sale's cancellation finds the returns' notes that name its
-- note by that key. A shop set up before gets both indexes in one pass
-- over the notes, whose XML is most of the table, while the terminals
-- write; the kind of note beside the state lets step 22 find the returns'
-- notes written before in the index alone.
CALL `atualizacao_sem_fila`('nfe_emissao', 'ALTER TABLE `nfe_emissao`
  ADD INDEX IF NOT EXISTS `ix_nfe_emissao_situacao` (`situacao`, `modelo`, `tipomov`),
  ADD INDEX IF NOT EXISTS `ix_nfe_emissao_referencia` (`referencia`),
  ALGORITHM=INPLACE, LOCK=NONE');

-- Step 20. Which rows a note owns, for the rows an earlier version tied.
-- An entry note the shop issued (its NF-e, registered by its access key:
-- `propria` 1) is made of the document it was issued from, whose rows
-- carry that document's number: no purchase or payable of its own number
-- and party is its, and a supplier's note of that number, série and code
-- is another note, registered beside it (the register's key holds
-- `propria`). A cancelled note takes no row where a live note of its
-- number, party and kind is there. A stock row of the items' kind ("EC") is an entry note's
-- purchase or an exit note's item, and the stored row does not say which:
-- a client's exit note owns the rows of its number and client where the
-- code is a client's and no supplier's; a supplier's purchase is never an
-- exit note's. Where the code is both (or neither), nothing tells: such a
-- row is tied to no note and named once (`atualizacao_item_incerto`),
-- with its party, number and product, for the shop to check in the
-- register and the stock window's audit trail. Once, over the rows an
-- earlier version tied: each is let go where this rule does not make it
-- its note's, and the start's tie below ties it again by the rule, as it
-- ties at every start what a program older than the database left untied;
-- the receivables, which the start does not tie, are tied again here.
CREATE TABLE IF NOT EXISTS `atualizacao_item_incerto` (
  `favorecido` INT NOT NULL,
  `documento` VARCHAR(15) NOT NULL,
  `produto` INT NOT NULL,
  PRIMARY KEY (`favorecido`, `documento`, `produto`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- Names the stock rows nothing tells of that `origem` reads (the rest of a
-- statement after its column list, from its FROM on, reading the rows as
-- `m`, ending in a WHERE clause) and keeps them named, in the caller's
-- transaction; a row named before is left. Gathered first under their key,
-- the rows are named in its order as they are read, with no sort of the
-- lines: a shop whose exit notes are to unregistered clients has one a
-- stock row.
DELIMITER $$
CREATE OR REPLACE PROCEDURE `atualizacao_nomeia_incertos`(`origem` TEXT)
  SQL SECURITY INVOKER
BEGIN
  DROP TEMPORARY TABLE IF EXISTS `item_incerto_novo`;
  CREATE TEMPORARY TABLE `item_incerto_novo` (
    `favorecido` INT NOT NULL,
    `documento` VARCHAR(15) NOT NULL,
    `produto` INT NOT NULL,
    PRIMARY KEY (`favorecido`, `documento`, `produto`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  EXECUTE IMMEDIATE CONCAT('INSERT IGNORE INTO `item_incerto_novo` (`favorecido`, `documento`, ',
    '`produto`) SELECT m.`favorecido`, m.`documento`, m.`produto` ', `origem`,
    ' AND NOT EXISTS (SELECT 1 FROM `atualizacao_item_incerto` a',
    ' WHERE a.`favorecido` = m.`favorecido` AND a.`documento` = m.`documento`',
    ' AND a.`produto` = m.`produto`)');
  INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
    SELECT 20, CONCAT(i.`favorecido`, '/', i.`documento`, '/', i.`produto`),
           CONCAT('Nº ', i.`documento`, ' de cliente/fornecedor ', i.`favorecido`,
                  ', produto ', i.`produto`, IFNULL(CONCAT(' - ', P.`nome`), ''), '.')
      FROM `item_incerto_novo` i
      LEFT JOIN `produtos` P ON P.`codigo` = i.`produto`
      ORDER BY i.`favorecido`, i.`documento`, i.`produto`;
  INSERT IGNORE INTO `atualizacao_item_incerto` (`favorecido`, `documento`, `produto`)
    SELECT `favorecido`, `documento`, `produto` FROM `item_incerto_novo`;
  DROP TEMPORARY TABLE `item_incerto_novo`;
END$$
DELIMITER ;
-- The register takes `propria` into its wider key while the terminals go
-- on reading and writing it, and none of them waits on the change more
-- than a moment: the register is copied into a table of the wider key
-- (`atualizacao_nf_copia`, every row `propria` 0, the look-up indexes of
-- step 3 made with it), which triggers keep in step with every write to
-- the register from before the first row is copied, and one rename puts
-- the copy in its place. A rebuild of the table in place cannot be so: its
-- last moment needs the table alone, and whenever a terminal holds it then
-- (a transaction left open, or a write rolled back at that moment) the
-- whole rebuild is done again. The copy is made anew unless it and its
-- three triggers are all there (a trigger is never there without its
-- copy: they go first and come last).
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE colunas TEXT;
  DECLARE valores TEXT;
  DECLARE chave_velha TEXT DEFAULT '`documento` = OLD.`documento`
    AND `favorecido` = OLD.`favorecido` AND `tipo` = OLD.`tipo` AND `serie` <=> OLD.`serie`';
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 20)
     AND NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                       AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
                       AND COLUMN_NAME = 'propria')
     AND (NOT EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()
                        AND TABLE_NAME = 'atualizacao_nf_copia')
          OR (SELECT COUNT(*) FROM information_schema.TRIGGERS
                WHERE TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = 'nf'
                  AND TRIGGER_NAME LIKE 'atualizacao\\_nf\\_copia\\_%') < 3) THEN
    WHILE EXISTS (SELECT 1 FROM information_schema.TRIGGERS
                    WHERE TRIGGER_SCHEMA = DATABASE()
                      AND TRIGGER_NAME LIKE 'atualizacao\\_nf\\_copia\\_%') DO
      CALL `atualizacao_sem_fila`('nf', CONCAT('DROP TRIGGER `',
        (SELECT MIN(TRIGGER_NAME) FROM information_schema.TRIGGERS
           WHERE TRIGGER_SCHEMA = DATABASE()
             AND TRIGGER_NAME LIKE 'atualizacao\\_nf\\_copia\\_%'), '`'));
    END WHILE;
    DROP TABLE IF EXISTS `atualizacao_nf_copia`;
    CREATE TABLE `atualizacao_nf_copia` LIKE `nf`;
    ALTER TABLE `atualizacao_nf_copia`
      ADD COLUMN IF NOT EXISTS `propria` TINYINT NOT NULL DEFAULT 0, DROP PRIMARY KEY,
      ADD PRIMARY KEY (`documento`, `favorecido`, `tipo`, `serie`, `propria`),
      ADD INDEX IF NOT EXISTS `ix_nf_chave_numero` (`chave_numero`),
      ADD INDEX IF NOT EXISTS `ix_nf_propria` (`propria_serie`, `propria_numero`),
      ALGORITHM=COPY;
    -- The register's own columns (the computed ones the copy computes).
    SELECT GROUP_CONCAT(CONCAT('`', `COLUMN_NAME`, '`') ORDER BY `ORDINAL_POSITION`),
           GROUP_CONCAT(CONCAT('NEW.`', `COLUMN_NAME`, '`') ORDER BY `ORDINAL_POSITION`)
      INTO colunas, valores
      FROM information_schema.COLUMNS
      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf' AND IS_GENERATED = 'NEVER';
    CALL `atualizacao_sem_fila`('nf', CONCAT('CREATE TRIGGER `atualizacao_nf_copia_inclusao` ',
      'AFTER INSERT ON `nf` FOR EACH ROW REPLACE INTO `atualizacao_nf_copia` (', colunas,
      ') VALUES (', valores, ')'));
    CALL `atualizacao_sem_fila`('nf', CONCAT('CREATE TRIGGER `atualizacao_nf_copia_alteracao` ',
      'AFTER UPDATE ON `nf` FOR EACH ROW BEGIN DELETE FROM `atualizacao_nf_copia` WHERE ',
      chave_velha, '; REPLACE INTO `atualizacao_nf_copia` (', colunas, ') VALUES (', valores,
      '); END'));
    CALL `atualizacao_sem_fila`('nf', CONCAT('CREATE TRIGGER `atualizacao_nf_copia_exclusao` ',
      'AFTER DELETE ON `nf` FOR EACH ROW DELETE FROM `atualizacao_nf_copia` WHERE ', chave_velha));
  END IF;
END$$
DELIMITER ;
-- The copy filled in batches of the register's key, each its own
-- transaction: a row already there (written through a trigger, or by a
-- run stopped before) is kept. A batch reads the register's rows with a
-- shared lock (the one read of the set-up that locks what it reads): a
-- terminal's write to one of them waits for the batch (a moment) and its
-- trigger then brings it to the copy, and a row a terminal is writing is
-- read once the terminal is done, so no row deleted meanwhile comes back.
-- A batch waits at most a second on a row a terminal holds (the rows it
-- read meanwhile held from the other terminals); one that waits longer, or
-- meets a terminal's lock in a deadlock, is undone and done again a moment
-- later, as a change of the table's shape is (`atualizacao_sem_fila`), and
-- a terminal that holds a row for minutes stops the set-up alike.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE colunas TEXT;
  DECLARE feito BOOLEAN DEFAULT FALSE;
  DECLARE espera BIGINT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 20)
     AND NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                       AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
                       AND COLUMN_NAME = 'propria') THEN
    SET colunas = (SELECT GROUP_CONCAT(CONCAT('`', `COLUMN_NAME`, '`') ORDER BY `ORDINAL_POSITION`)
                     FROM information_schema.COLUMNS
                     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf'
                       AND IS_GENERATED = 'NEVER');
    SET @nf_de = NULL, @nf_de_favorecido = NULL, @nf_de_tipo = NULL, @nf_de_serie = NULL;
    SET SESSION innodb_lock_wait_timeout = 1;
    WHILE NOT feito DO
      SET @nf_ate = NULL, @nf_ate_favorecido = NULL, @nf_ate_tipo = NULL, @nf_ate_serie = NULL;
      SELECT `documento`, `favorecido`, `tipo`, `serie`
        INTO @nf_ate, @nf_ate_favorecido, @nf_ate_tipo, @nf_ate_serie
        FROM `nf`
        WHERE @nf_de IS NULL OR `documento` > @nf_de
           OR `documento` = @nf_de AND (`favorecido` > @nf_de_favorecido
                OR `favorecido` = @nf_de_favorecido AND (`tipo` > @nf_de_tipo
                     OR `tipo` = @nf_de_tipo AND `serie` > @nf_de_serie))
        ORDER BY `documento`, `favorecido`, `tipo`, `serie` LIMIT 1999, 1;
      CALL `atualizacao_sem_fila`('nf', CONCAT('INSERT IGNORE INTO `atualizacao_nf_copia` (',
        colunas, ') SELECT ', colunas, ' FROM `nf`
          WHERE (@nf_de IS NULL OR `documento` > @nf_de
                 OR `documento` = @nf_de AND (`favorecido` > @nf_de_favorecido
                      OR `favorecido` = @nf_de_favorecido AND (`tipo` > @nf_de_tipo
                           OR `tipo` = @nf_de_tipo AND `serie` > @nf_de_serie)))
            AND (@nf_ate IS NULL OR `documento` < @nf_ate
                 OR `documento` = @nf_ate AND (`favorecido` < @nf_ate_favorecido
                      OR `favorecido` = @nf_ate_favorecido AND (`tipo` < @nf_ate_tipo
                           OR `tipo` = @nf_ate_tipo AND `serie` <= @nf_ate_serie)))
          LOCK IN SHARE MODE'));
      IF @nf_ate IS NULL THEN
        SET feito = TRUE;
      ELSE
        SET @nf_de = @nf_ate, @nf_de_favorecido = @nf_ate_favorecido,
            @nf_de_tipo = @nf_ate_tipo, @nf_de_serie = @nf_ate_serie;
      END IF;
    END WHILE;
    SET SESSION innodb_lock_wait_timeout = espera;
  END IF;
END$$
DELIMITER ;
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE changed INT DEFAULT 0;
  DECLARE titles INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 20) THEN
    -- The filled copy takes the register's place in one rename, tried
    -- again until a moment no terminal holds the register (a try never
    -- waits for it, so no terminal's statement queues behind one); the
    -- register it replaces goes with its triggers. Every row keeps its
    -- key, `propria` 0: the shop's own notes are marked after it.
    IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
                     AND TABLE_NAME = 'nf' AND INDEX_NAME = 'PRIMARY'
                     AND COLUMN_NAME = 'propria') THEN
      CALL `atualizacao_sem_fila`('nf', 'RENAME TABLE `nf` TO `atualizacao_nf_antiga`,
        `atualizacao_nf_copia` TO `nf`');
    END IF;
    DROP TABLE IF EXISTS `atualizacao_nf_antiga`;
    IF (SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS
          WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf'
            AND INDEX_NAME IN ('ix_nf_chave_numero', 'ix_nf_propria')) < 2 THEN
      CALL `atualizacao_sem_fila`('nf', 'ALTER TABLE `nf`
        ADD INDEX IF NOT EXISTS `ix_nf_chave_numero` (`chave_numero`),
        ADD INDEX IF NOT EXISTS `ix_nf_propria` (`propria_serie`, `propria_numero`), LOCK=NONE');
    END IF;
    REPEAT
      UPDATE `nf` SET `propria` = 1
        WHERE `chave_numero` IS NOT NULL AND `propria` = 0 AND `tipo` = 'E' LIMIT 5000;
      SET changed = ROW_COUNT();
    UNTIL changed = 0 END REPEAT;
    -- The stock rows tied to a note: those of an exit note whose code is
    -- a supplier's (named where it is a client's too, or neither's), and
    -- those of an entry note the shop issued, of no note, or of a
    -- cancelled note where a live one holds the number, let go.
    DROP TEMPORARY TABLE IF EXISTS `item_ligado`;
    CREATE TEMPORARY TABLE `item_ligado` (
      `documento` VARCHAR(15) NOT NULL,
      `favorecido` INT NOT NULL,
      `nftipo` VARCHAR(1) NOT NULL,
      `nfserie` VARCHAR(3) NOT NULL,
      `incerto` BOOLEAN NOT NULL,
      PRIMARY KEY (`documento`, `favorecido`, `nftipo`, `nfserie`)
    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
    INSERT INTO `item_ligado` (`documento`, `favorecido`, `nftipo`, `nfserie`, `incerto`)
      SELECT x.`documento`, x.`favorecido`, x.`nftipo`, x.`nfserie`,
             x.`nftipo` = 'S' AND x.`cliente` = x.`fornecedor`
        FROM (SELECT m.`documento`, m.`favorecido`, m.`nftipo`, m.`nfserie`,
                     EXISTS (SELECT 1 FROM `clientes` C WHERE C.`codigo` = m.`favorecido`)
                       AS `cliente`,
                     EXISTS (SELECT 1 FROM `fornecedores` F WHERE F.`codigo` = m.`favorecido`)
                       AS `fornecedor`
                FROM (SELECT DISTINCT `documento`, `favorecido`, `nftipo`, `nfserie`
                        FROM `movestoque` WHERE `TipoMov` = 'EC' AND `nftipo` IS NOT NULL) m) x
        WHERE x.`nftipo` = 'S' AND NOT (x.`cliente` AND NOT x.`fornecedor`)
           OR NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = x.`documento` AND n.`favorecido` = x.`favorecido`
                              AND n.`tipo` = x.`nftipo` AND n.`serie` = x.`nfserie`
                              AND (n.`tipo` = 'S' OR n.`chave_numero` IS NULL)
                              AND (NOT n.`cancelada` <=> 'S'
                                   OR NOT EXISTS (SELECT 1 FROM `nf` o
                                        WHERE o.`documento` = n.`documento`
                                          AND o.`favorecido` = n.`favorecido`
                                          AND o.`tipo` = n.`tipo`
                                          AND (o.`tipo` = 'S' OR o.`chave_numero` IS NULL)
                                          AND NOT o.`cancelada` <=> 'S')));
    -- Named, kept named and let go in one transaction (the line is shown
    -- after the step, by the statement that deletes it).
    START TRANSACTION;
    CALL `atualizacao_nomeia_incertos`('FROM `item_ligado` l
        STRAIGHT_JOIN `movestoque` m ON m.`documento` = l.`documento`
          AND m.`favorecido` = l.`favorecido` AND m.`nftipo` = l.`nftipo`
          AND m.`nfserie` = l.`nfserie` AND m.`TipoMov` = \'EC\'
        WHERE l.`incerto`');
    UPDATE `item_ligado` l STRAIGHT_JOIN `movestoque` m ON m.`documento` = l.`documento`
        AND m.`favorecido` = l.`favorecido` AND m.`nftipo` = l.`nftipo`
        AND m.`nfserie` = l.`nfserie` AND m.`TipoMov` = 'EC'
      SET m.`nftipo` = NULL, m.`nfserie` = NULL;
    COMMIT;
    DROP TEMPORARY TABLE `item_ligado`;
    -- The payables on a note of the number their rule reads that is not
    -- theirs by this rule (those on a note of another number are tied
    -- again by steps 12 and 19).
    SET titles = (SELECT COALESCE(MAX(`cod`), 0) FROM `docpagar`);
    FOR b IN 0 .. titles DIV 5000 DO
      UPDATE `docpagar` d SET d.`nfserie` = NULL
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND EXISTS (SELECT 1 FROM `nf` n
                        WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                          AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                          AND n.`serie` = d.`nfserie`)
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                              AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                              AND n.`serie` = d.`nfserie` AND n.`chave_numero` IS NULL
                              AND (NOT n.`cancelada` <=> 'S'
                                   OR NOT EXISTS (SELECT 1 FROM `nf` o
                                        WHERE o.`documento` = n.`documento`
                                          AND o.`favorecido` = n.`favorecido`
                                          AND o.`tipo` = 'E' AND o.`chave_numero` IS NULL
                                          AND NOT o.`cancelada` <=> 'S')));
    END FOR;
    -- The receivables alike, tied again at once: to the client's live
    -- exit note of the number (série 1, else the first), else to none.
    SET titles = (SELECT COALESCE(MAX(`cod`), 0) FROM `docreceber`);
    FOR b IN 0 .. titles DIV 5000 DO
      UPDATE `docreceber` d
        SET d.`nfserie` = (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                             FROM `nf` n
                             WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                               AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                               AND NOT n.`cancelada` <=> 'S')
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND EXISTS (SELECT 1 FROM `nf` n
                        WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                          AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                          AND n.`serie` = d.`nfserie`)
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                              AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                              AND n.`serie` = d.`nfserie`
                              AND (NOT n.`cancelada` <=> 'S'
                                   OR NOT EXISTS (SELECT 1 FROM `nf` o
                                        WHERE o.`documento` = n.`documento`
                                          AND o.`favorecido` = n.`favorecido`
                                          AND o.`tipo` = 'S' AND NOT o.`cancelada` <=> 'S')));
    END FOR;
    EXECUTE passo_feito USING 20;
  END IF;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 20 ORDER BY `id`
  RETURNING `texto` AS `Itens de estoque que podem ser de uma nota de saída ou de uma compra, deixados sem nota: confira-os no cadastro de notas fiscais`;

-- The server's own checks of what is written, made once the columns they
-- read are there. Only the set-up writes its own tables: its list of steps
-- (the program's account reads it, the database's version, and holds the
-- rights on rows of the whole database: a statement of a terminal could
-- refuse every terminal, or mark a step done that never ran), the loads
-- recorded with it, the lines it has still to show, the rows it keeps
-- aside to name, how far it has read: each write is refused to any
-- session not of the account that runs the set-up (the one that defines
-- these), whatever that session set. The notes of what was written
-- (`atualizacao_novo`) are made by the server for every other account, as
-- the row is written, unless the session says it is of the database's
-- version; a terminal takes none away, and notes by hand only a row that
-- is there, which the start judges by the one rule as it would anyway.
-- Each is made again only when missing, of another text, or defined by
-- another account than the one running the set-up, in one statement (no
-- moment without it), and without queueing the terminals' statements
-- behind it.
-- The server gives every note of another account its key, whatever key
-- the statement names or the session set for the next one (`insert_id`):
-- a key near the column's last would leave no key for any later note, and
-- every terminal's purchase, payable and note would then fail.
DROP TEMPORARY TABLE IF EXISTS `gatilho`;
CREATE TEMPORARY TABLE `gatilho` (
  `nome` VARCHAR(64) NOT NULL,
  `quando` VARCHAR(60) NOT NULL,
  `corpo` TEXT NOT NULL,
  PRIMARY KEY (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
SET @outra_conta = 'SUBSTRING_INDEX(USER(), \'@\', 1) <> SUBSTRING_INDEX(CURRENT_USER(), \'@\', 1)';
-- A program of the database's version says so on every session it opens
-- (data/DatabaseVersion): it ties what it writes by this version's rules,
-- and the ties it gives are kept; only what another program writes is
-- noted for the start to judge. A session that says so falsely gains
-- nothing it could not write directly: the account's rights take any tie.
SET @programa_antigo = CONCAT(@outra_conta, ' AND NOT @versao_do_programa <=> ',
                              (SELECT MAX(`passo`) FROM `passo_da_lista`));
SET @so_instalacao = CONCAT('IF ', @outra_conta, ' THEN
    SIGNAL SQLSTATE \'45000\' SET MESSAGE_TEXT =
      \'Só a instalação do servidor registra os passos da atualização do banco da loja.\';
  END IF');
SET @so_instalacao_escreve = CONCAT('IF ', @outra_conta, ' THEN
    SIGNAL SQLSTATE \'45000\' SET MESSAGE_TEXT =
      \'Só a instalação do servidor escreve nas tabelas da atualização do banco da loja.\';
  END IF');
INSERT INTO `gatilho` (`nome`, `quando`, `corpo`) VALUES
  ('atualizacao_passo_inclusao', 'BEFORE INSERT ON `atualizacao_passo`', @so_instalacao),
  ('atualizacao_passo_alteracao', 'BEFORE UPDATE ON `atualizacao_passo`', @so_instalacao),
  ('atualizacao_passo_exclusao', 'BEFORE DELETE ON `atualizacao_passo`', @so_instalacao),
  ('atualizacao_novo_inclusao', 'BEFORE INSERT ON `atualizacao_novo`',
   CONCAT('IF ', @outra_conta, ' THEN
    IF NOT (
       NEW.`tabela` = \'movestoque\' AND EXISTS (SELECT 1 FROM `movestoque`
         WHERE `documento` = NEW.`documento` AND `favorecido` = NEW.`favorecido`)
       OR NEW.`tabela` = \'docpagar\' AND EXISTS (SELECT 1 FROM `docpagar` WHERE `cod` = NEW.`cod`)
       OR NEW.`tabela` = \'nf\' AND EXISTS (SELECT 1 FROM `nf`
         WHERE `documento` = NEW.`documento` AND `favorecido` = NEW.`favorecido`)) THEN
      SIGNAL SQLSTATE \'45000\' SET MESSAGE_TEXT =
        \'Só a instalação do servidor escreve nas tabelas da atualização do banco da loja.\';
    END IF;
    SET NEW.`id` = NULL;
    SET SESSION insert_id = 0;
  END IF')),
  ('movestoque_novo', 'AFTER INSERT ON `movestoque`',
   CONCAT('IF ', @programa_antigo, ' AND NEW.`TipoMov` = \'EC\' THEN
    INSERT INTO `atualizacao_novo` (`tabela`, `documento`, `favorecido`)
      VALUES (\'movestoque\', NEW.`documento`, NEW.`favorecido`);
  END IF')),
  ('docpagar_novo', 'AFTER INSERT ON `docpagar`',
   CONCAT('IF ', @programa_antigo, ' THEN
    INSERT INTO `atualizacao_novo` (`tabela`, `cod`) VALUES (\'docpagar\', NEW.`cod`);
  END IF')),
  ('docpagar_mudado', 'AFTER UPDATE ON `docpagar`',
   CONCAT('IF ', @programa_antigo, ' AND NOT (NEW.`doc` <=> OLD.`doc` AND NEW.`nfserie` <=> OLD.`nfserie`
                                   AND NEW.`fornecedor` <=> OLD.`fornecedor`) THEN
    INSERT INTO `atualizacao_novo` (`tabela`, `cod`) VALUES (\'docpagar\', NEW.`cod`);
  END IF')),
  ('nfe_emissao_referencia', 'BEFORE INSERT ON `nfe_emissao`',
   'SET NEW.`referencia` = SUBSTRING(NEW.`xml`, NULLIF(LOCATE(\'<refNFe>\', NEW.`xml`), 0) + 8, 44)'),
  ('nfe_emissao_referencia_alteracao', 'BEFORE UPDATE ON `nfe_emissao`',
   'SET NEW.`referencia` = SUBSTRING(NEW.`xml`, NULLIF(LOCATE(\'<refNFe>\', NEW.`xml`), 0) + 8, 44)'),
  ('nf_novo', 'AFTER INSERT ON `nf`',
   CONCAT('IF ', @programa_antigo, ' THEN
    INSERT INTO `atualizacao_novo` (`tabela`, `documento`, `favorecido`)
      VALUES (\'nf\', NEW.`documento`, NEW.`favorecido`);
  END IF'));
-- The set-up's other tables, every write.
INSERT INTO `gatilho` (`nome`, `quando`, `corpo`)
  SELECT CONCAT(t.`tabela`, '_', e.`nome`), CONCAT('BEFORE ', e.`evento`, ' ON `', t.`tabela`, '`'),
         @so_instalacao_escreve
    FROM (SELECT 'atualizacao_carga' AS `tabela` UNION ALL SELECT 'atualizacao_leitura'
          UNION ALL SELECT 'atualizacao_aviso' UNION ALL SELECT 'atualizacao_a_nomear'
          UNION ALL SELECT 'atualizacao_item_incerto' UNION ALL SELECT 'atualizacao_novo') t
    CROSS JOIN (SELECT 'inclusao' AS `nome`, 'INSERT' AS `evento`
                UNION ALL SELECT 'alteracao', 'UPDATE' UNION ALL SELECT 'exclusao', 'DELETE') e
    WHERE NOT (t.`tabela` = 'atualizacao_novo' AND e.`evento` = 'INSERT');
DELIMITER $$
BEGIN NOT ATOMIC
  -- One row read at a time, with no cursor left open over the work table
  -- while a trigger is made: the server may drop a cursor's own temporary
  -- table under a statement that changes the schema.
  DECLARE i INT DEFAULT 0;
  DECLARE n INT DEFAULT (SELECT COUNT(*) FROM `gatilho`);
  DECLARE g_nome VARCHAR(64);
  DECLARE g_quando VARCHAR(60);
  DECLARE g_corpo TEXT;
  WHILE i < n DO
    SELECT `nome`, `quando`, `corpo` INTO g_nome, g_quando, g_corpo
      FROM `gatilho` ORDER BY `nome` LIMIT i, 1;
    IF NOT EXISTS (SELECT 1 FROM information_schema.TRIGGERS
                     WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = g_nome
                       AND DEFINER = CURRENT_USER() AND ACTION_STATEMENT = g_corpo) THEN
      CALL `atualizacao_sem_fila`(REPLACE(SUBSTRING_INDEX(g_quando, ' ON ', -1), '`', ''),
        CONCAT('CREATE OR REPLACE TRIGGER `', g_nome, '` ', g_quando, ' FOR EACH ROW ', g_corpo));
    END IF;
    SET i = i + 1;
  END WHILE;
END$$
DELIMITER ;
DROP TEMPORARY TABLE `gatilho`;

-- At every start: the stock rows of the items' kind and the payables still
-- untied whose number and party are a registered note's, whatever left
-- them so: the steps above have just added the columns or let them go, an
-- earlier version's set-up stopped before its tie ended, or a program
-- older than the database wrote them (this version's program ties such a
-- row when it writes it, and a note registered after its rows takes them
-- then). Only a live note takes them, never an entry note the shop issued
-- (step 20): a purchase its supplier's entry note, an item its client's
-- exit note where the code is a client's alone; a row nothing tells of is
-- named once and left untied. Each is reached through an index, never by
-- reading the table. The first run of this list's reading (no `novos` in
-- `atualizacao_leitura`) reads them all: the untied items through the
-- index on the kind and the tie, from the smaller side (the untied items
-- when they are few, else the notes, one probe each), the untied payables
-- through each supplier's entry of the index on the supplier and the tie
-- (`ix_docpagar_nota`). Every start after it reads only what was written
-- since the start before (`atualizacao_novo`): each new untied item's
-- number and party, each new payable by its key, and each new note's
-- untied items and payables, one probe each; so a start over a shop with
-- nothing new reads nothing of the tables. Among what is new, the rows a
-- program older than the database writes that the rules read otherwise
-- are named, as the steps that ran once name them: a note whose number
-- holds another character than letters and digits (step 17), and a
-- payable tied to a série of a note its supplier does not hold, which is
-- let go (a program that tied a payable to the note whose tab it was typed
-- in, whatever its number: it shows in no note's tab), then tied by its
-- number. The receivables are tied once, when their column is added (step
-- 8). Each table in short batches, each its own transaction, so a terminal
-- at work waits at most about one batch. Before anything is tied, the
-- numbers of more than one entry note whose rows go to one of them are
-- kept aside (`atualizacao_a_nomear`), so that they are named below even
-- when this run stops before it names them.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE batches INT DEFAULT 0;
  DECLARE whole BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_leitura`
                                            WHERE `leitura` = 'novos');
  DECLARE novos BIGINT DEFAULT (SELECT COALESCE(MAX(`id`), 0) FROM `atualizacao_novo`);
  DECLARE tied INT DEFAULT 0;
  IF NOT whole THEN
    -- The new notes whose number the rules cannot read, named as step 17
    -- names them (in the same transaction as they are no longer looked at).
    START TRANSACTION;
    INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
      SELECT 17, LEFT(CONCAT_WS('/', n.`favorecido`, n.`tipo`, n.`serie`, n.`documento`), 100),
             CONCAT('Nº ', n.`documento`, ' de ', IF(n.`tipo` = 'E', 'fornecedor', 'cliente'),
                    ' ', n.`favorecido`, ' (',
                    IF(n.`tipo` = 'E', 'entrada', IF(n.`tipo` = 'S', 'saída', n.`tipo`)), ' ',
                    IF(n.`serie` = '', 'sem série', CONCAT('série ', n.`serie`)), ').')
        FROM (SELECT DISTINCT `documento`, `favorecido` FROM `atualizacao_novo`
                WHERE `id` <= novos AND `tabela` = 'nf') q
        STRAIGHT_JOIN `nf` n ON n.`documento` = q.`documento`
          AND n.`favorecido` = q.`favorecido`
        WHERE NOT (n.`documento` REGEXP '^[0-9A-Za-z]+$')
        ORDER BY n.`favorecido`, n.`documento`, n.`tipo`, n.`serie`;
    DELETE FROM `atualizacao_novo`
      WHERE `id` <= novos AND `tabela` = 'nf' AND NOT (`documento` REGEXP '^[0-9A-Za-z]+$');
    COMMIT;
    -- An entry note registered with the key of an NF-e the shop issued is
    -- the shop's own, whichever program registered it (the last version's
    -- registered it without the mark): a supplier's note of its number goes
    -- in beside it.
    UPDATE IGNORE `atualizacao_novo` q
      STRAIGHT_JOIN `nf` n ON n.`documento` = q.`documento` AND n.`favorecido` = q.`favorecido`
        AND n.`tipo` = 'E' AND n.`propria` = 0
      SET n.`propria` = 1
      WHERE q.`id` <= novos AND q.`tabela` = 'nf' AND n.`chaveNfe` IS NOT NULL
        AND EXISTS (SELECT 1 FROM `nfe_emissao` E WHERE E.`chave` = n.`chaveNfe`);
    -- The new stock rows of the items' kind, and those of each new note's
    -- number and party, tied to a note that does not take them (an older
    -- program ties by its own rule: an exit note's registration took a
    -- supplier's purchase, a purchase went to a cancelled note where a live
    -- one holds the number, a note the shop issued took a purchase): let
    -- go, and tied below by the rule like every untied row.
    UPDATE `atualizacao_novo` q
      STRAIGHT_JOIN `movestoque` m ON m.`documento` = q.`documento`
        AND m.`favorecido` = q.`favorecido` AND m.`TipoMov` = 'EC' AND m.`nftipo` IS NOT NULL
      SET m.`nftipo` = NULL, m.`nfserie` = NULL
      WHERE q.`id` <= novos AND q.`tabela` IN ('movestoque', 'nf')
        AND NOT (`nota_que_liga`(m.`documento`, m.`favorecido`, m.`nftipo`, m.`nfserie`)
                 AND (m.`nftipo` = 'E'
                      OR EXISTS (SELECT 1 FROM `clientes` C WHERE C.`codigo` = m.`favorecido`)
                         AND NOT EXISTS (SELECT 1 FROM `fornecedores` F
                                           WHERE F.`codigo` = m.`favorecido`)));
    -- The new payables tied to a série of no entry note of their number:
    -- named, then let go, and tied below by their number where it is a
    -- note's.
    DROP TEMPORARY TABLE IF EXISTS `conta_sem_nota`;
    CREATE TEMPORARY TABLE `conta_sem_nota` (
      `cod` INT NOT NULL,
      `fornecedor` INT NULL,
      `doc` VARCHAR(15) NULL,
      `serie` VARCHAR(3) NOT NULL,
      PRIMARY KEY (`cod`)
    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
    INSERT INTO `conta_sem_nota` (`cod`, `fornecedor`, `doc`, `serie`)
      SELECT d.`cod`, d.`fornecedor`, d.`doc`, d.`nfserie`
        FROM (SELECT DISTINCT `cod` FROM `atualizacao_novo`
                WHERE `id` <= novos AND `tabela` = 'docpagar') q
        STRAIGHT_JOIN `docpagar` d ON d.`cod` = q.`cod` AND d.`nfserie` IS NOT NULL
        WHERE NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                              AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                              AND n.`serie` = d.`nfserie`);
    START TRANSACTION;
    INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
      SELECT 0, CONCAT('conta ', `cod`),
             CONCAT('Documento ', `doc`, ' de fornecedor ', `fornecedor`, ' (',
                    IF(`serie` = '', 'sem série', CONCAT('série ', `serie`)), ').')
        FROM `conta_sem_nota`
        ORDER BY `fornecedor`, `doc`, `cod`;
    UPDATE `conta_sem_nota` s STRAIGHT_JOIN `docpagar` d ON d.`cod` = s.`cod`
      SET d.`nfserie` = NULL
      WHERE d.`nfserie` = s.`serie`;
    COMMIT;
    DROP TEMPORARY TABLE `conta_sem_nota`;
    -- The new payables tied to a note of their number and série that does
    -- not take them (the shop's own NF-e, or a cancelled note where a live
    -- one holds the number): let go, and tied below by their number.
    FOR q IN (SELECT DISTINCT `cod` FROM `atualizacao_novo`
                WHERE `id` <= novos AND `tabela` = 'docpagar') DO
      UPDATE `docpagar` d SET d.`nfserie` = NULL
        WHERE d.`cod` = q.`cod` AND d.`nfserie` IS NOT NULL
          AND NOT `nota_que_liga`(`nota_da_conta`(d.`doc`), d.`fornecedor`, 'E', d.`nfserie`);
    END FOR;
  END IF;
  DROP TEMPORARY TABLE IF EXISTS `par_solto`;
  CREATE TEMPORARY TABLE `par_solto` (
    `documento` VARCHAR(15) NOT NULL,
    `favorecido` INT NOT NULL,
    PRIMARY KEY (`documento`, `favorecido`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF NOT whole THEN
    INSERT IGNORE INTO `par_solto` (`documento`, `favorecido`)
      SELECT q.`documento`, q.`favorecido`
        FROM (SELECT DISTINCT `documento`, `favorecido` FROM `atualizacao_novo`
                WHERE `id` <= novos AND `tabela` IN ('movestoque', 'nf')
                  AND `documento` IS NOT NULL AND `favorecido` IS NOT NULL) q
        WHERE EXISTS (SELECT 1 FROM `nf` n
                        WHERE n.`documento` = q.`documento` AND n.`favorecido` = q.`favorecido`)
          AND (SELECT 1 FROM `movestoque` m
                 WHERE m.`TipoMov` = 'EC' AND m.`nftipo` IS NULL
                   AND m.`documento` = q.`documento` AND m.`favorecido` = q.`favorecido`
                 LIMIT 1) IS NOT NULL;
  ELSEIF (SELECT COUNT(*) FROM (SELECT 1 FROM `movestoque` WHERE `TipoMov` = 'EC'
                                 AND `nftipo` IS NULL LIMIT 10001) m) <= 10000 THEN
    INSERT INTO `par_solto` (`documento`, `favorecido`)
      SELECT m.`documento`, m.`favorecido`
        FROM (SELECT DISTINCT `documento`, `favorecido` FROM `movestoque`
                WHERE `TipoMov` = 'EC' AND `nftipo` IS NULL AND `documento` IS NOT NULL
                  AND `favorecido` IS NOT NULL) m
        WHERE EXISTS (SELECT 1 FROM `nf` n
                        WHERE n.`documento` = m.`documento` AND n.`favorecido` = m.`favorecido`);
  ELSE
    INSERT IGNORE INTO `par_solto` (`documento`, `favorecido`)
      SELECT n.`documento`, n.`favorecido`
        FROM `nf` n
        WHERE n.`tipo` IN ('E', 'S')
          AND (SELECT 1 FROM `movestoque` m
                 WHERE m.`TipoMov` = 'EC' AND m.`nftipo` IS NULL
                   AND m.`documento` = n.`documento` AND m.`favorecido` = n.`favorecido`
                 LIMIT 1) IS NOT NULL;
  END IF;
  -- Each number and party: the note its rows go to (`tipo` '?' where
  -- nothing tells), with the live notes of its kind it was chosen from.
  DROP TEMPORARY TABLE IF EXISTS `item_solto`;
  CREATE TEMPORARY TABLE `item_solto` (
    `id` INT NOT NULL AUTO_INCREMENT,
    `documento` VARCHAR(15) NOT NULL,
    `favorecido` INT NOT NULL,
    `tipo` VARCHAR(1) NOT NULL,
    `serie` VARCHAR(3) NULL,
    `entradas` INT NOT NULL,
    PRIMARY KEY (`id`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  INSERT INTO `item_solto` (`documento`, `favorecido`, `tipo`, `serie`, `entradas`)
    SELECT y.`documento`, y.`favorecido`, y.`tipo`,
           IF(y.`tipo` = 'S', y.`saida`, y.`entrada`), IF(y.`tipo` = 'E', y.`entradas`, 0)
      FROM (SELECT x.*,
                   CASE WHEN x.`saidas` = 0 THEN IF(x.`entradas` > 0, 'E', NULL)
                        WHEN x.`cliente` AND NOT x.`fornecedor`
                          THEN IF(x.`saidas` = 1, 'S', '?')
                        WHEN x.`fornecedor` AND NOT x.`cliente`
                          THEN IF(x.`entradas` > 0, 'E', NULL)
                        ELSE '?' END AS `tipo`
              FROM (SELECT p.`documento`, p.`favorecido`,
                           (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                              FROM `nf` n
                              WHERE n.`documento` = p.`documento`
                                AND n.`favorecido` = p.`favorecido` AND n.`tipo` = 'E'
                                AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S')
                             AS `entrada`,
                           (SELECT COUNT(*) FROM `nf` n
                              WHERE n.`documento` = p.`documento`
                                AND n.`favorecido` = p.`favorecido` AND n.`tipo` = 'E'
                                AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S')
                             AS `entradas`,
                           (SELECT MIN(n.`serie`) FROM `nf` n
                              WHERE n.`documento` = p.`documento`
                                AND n.`favorecido` = p.`favorecido` AND n.`tipo` = 'S'
                                AND NOT n.`cancelada` <=> 'S')
                             AS `saida`,
                           (SELECT COUNT(*) FROM `nf` n
                              WHERE n.`documento` = p.`documento`
                                AND n.`favorecido` = p.`favorecido` AND n.`tipo` = 'S'
                                AND NOT n.`cancelada` <=> 'S')
                             AS `saidas`,
                           EXISTS (SELECT 1 FROM `clientes` C WHERE C.`codigo` = p.`favorecido`)
                             AS `cliente`,
                           EXISTS (SELECT 1 FROM `fornecedores` F
                                     WHERE F.`codigo` = p.`favorecido`) AS `fornecedor`
                      FROM `par_solto` p) x) y
      WHERE y.`tipo` IS NOT NULL;
  DROP TEMPORARY TABLE `par_solto`;
  -- The rows nothing tells of, named once (step 20), in the transaction
  -- that keeps them named.
  START TRANSACTION;
  CALL `atualizacao_nomeia_incertos`('FROM `item_solto` s
      STRAIGHT_JOIN `movestoque` m ON m.`TipoMov` = \'EC\' AND m.`nftipo` IS NULL
        AND m.`documento` = s.`documento` AND m.`favorecido` = s.`favorecido`
      WHERE s.`tipo` = \'?\'');
  COMMIT;
  DROP TEMPORARY TABLE IF EXISTS `conta_solta`;
  CREATE TEMPORARY TABLE `conta_solta` (
    `id` INT NOT NULL AUTO_INCREMENT,
    `cod` INT NOT NULL,
    `documento` VARCHAR(15) NOT NULL,
    `favorecido` INT NOT NULL,
    `serie` VARCHAR(3) NOT NULL,
    `entradas` INT NOT NULL,
    PRIMARY KEY (`id`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF NOT whole THEN
    -- The new payables by their key, and those of each new note's party
    -- whose Documento begins with the note's number (a number the rule
    -- reads is of letters and digits alone), a range of the index each.
    DROP TEMPORARY TABLE IF EXISTS `conta_nova`;
    CREATE TEMPORARY TABLE `conta_nova` (
      `cod` INT NOT NULL,
      PRIMARY KEY (`cod`)
    ) ENGINE=InnoDB;
    INSERT IGNORE INTO `conta_nova` (`cod`)
      SELECT `cod` FROM `atualizacao_novo` WHERE `id` <= novos AND `tabela` = 'docpagar';
    FOR q IN (SELECT DISTINCT `documento`, `favorecido` FROM `atualizacao_novo`
                WHERE `id` <= novos AND `tabela` = 'nf') DO
      INSERT IGNORE INTO `conta_nova` (`cod`)
        SELECT `cod` FROM `docpagar`
          WHERE `fornecedor` = q.`favorecido` AND `nfserie` IS NULL
            AND `doc` LIKE CONCAT(q.`documento`, '%');
    END FOR;
    INSERT INTO `conta_solta` (`cod`, `documento`, `favorecido`, `serie`, `entradas`)
      SELECT d.`cod`, n.`documento`, n.`favorecido`,
             SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2), COUNT(*)
        FROM `conta_nova` c
        STRAIGHT_JOIN `docpagar` d ON d.`cod` = c.`cod` AND d.`nfserie` IS NULL
        STRAIGHT_JOIN `nf` n ON n.`documento` = `nota_da_conta`(d.`doc`)
          AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
          AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S'
        GROUP BY d.`cod`, n.`documento`, n.`favorecido`
        ORDER BY d.`cod`;
    DROP TEMPORARY TABLE `conta_nova`;
  ELSE
    INSERT INTO `conta_solta` (`cod`, `documento`, `favorecido`, `serie`, `entradas`)
      SELECT d.`cod`, n.`documento`, n.`favorecido`,
             SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2), COUNT(*)
        FROM (SELECT DISTINCT `fornecedor` FROM `docpagar`) s
        STRAIGHT_JOIN `docpagar` d ON d.`fornecedor` = s.`fornecedor` AND d.`nfserie` IS NULL
        STRAIGHT_JOIN `nf` n ON n.`documento` = `nota_da_conta`(d.`doc`)
          AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
          AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S'
        GROUP BY d.`cod`, n.`documento`, n.`favorecido`
        ORDER BY d.`cod`;
  END IF;
  INSERT INTO `atualizacao_a_nomear` (`favorecido`, `documento`, `itens`, `pagar`)
    SELECT x.`favorecido`, x.`documento`, MAX(x.`itens`), MAX(x.`pagar`)
      FROM (SELECT `favorecido`, `documento`, 1 AS `itens`, 0 AS `pagar` FROM `item_solto`
              WHERE `tipo` = 'E' AND `entradas` > 1
            UNION ALL
            SELECT `favorecido`, `documento`, 0, 1 FROM `conta_solta` WHERE `entradas` > 1) x
      GROUP BY x.`favorecido`, x.`documento`
    ON DUPLICATE KEY UPDATE `itens` = GREATEST(`atualizacao_a_nomear`.`itens`, VALUES(`itens`)),
                            `pagar` = GREATEST(`atualizacao_a_nomear`.`pagar`, VALUES(`pagar`));
  -- Each batch counted in its own transaction: the count line (`n` the
  -- items, `texto` the payables) is shown once the start is done.
  SET batches = (SELECT COALESCE(MAX(`id`), 0) FROM `item_solto`) DIV 5000;
  FOR b IN 0 .. batches DO
    START TRANSACTION;
    UPDATE `item_solto` s STRAIGHT_JOIN `movestoque` m
        ON m.`TipoMov` = 'EC' AND m.`nftipo` IS NULL AND m.`documento` = s.`documento`
          AND m.`favorecido` = s.`favorecido`
      SET m.`nftipo` = s.`tipo`, m.`nfserie` = s.`serie`
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND s.`tipo` IN ('E', 'S');
    SET tied = ROW_COUNT();
    INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
      SELECT 0, 'ligados', tied, '0' FROM DUAL WHERE tied > 0
      ON DUPLICATE KEY UPDATE `n` = `n` + VALUES(`n`);
    COMMIT;
  END FOR;
  SET batches = (SELECT COALESCE(MAX(`id`), 0) FROM `conta_solta`) DIV 5000;
  FOR b IN 0 .. batches DO
    START TRANSACTION;
    UPDATE `conta_solta` s STRAIGHT_JOIN `docpagar` d ON d.`cod` = s.`cod`
      SET d.`nfserie` = s.`serie`
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NULL;
    SET tied = ROW_COUNT();
    INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
      SELECT 0, 'ligados', 0, tied FROM DUAL WHERE tied > 0
      ON DUPLICATE KEY UPDATE `texto` = CAST(`texto` AS UNSIGNED) + VALUES(`texto`);
    COMMIT;
  END FOR;
  DROP TEMPORARY TABLE `item_solto`;
  DROP TEMPORARY TABLE `conta_solta`;
  -- What was new is read; from the first reading done on, only what is.
  DELETE FROM `atualizacao_novo` WHERE `id` <= novos;
  -- A counter of the notes' keys past half its range was set by a key a
  -- statement chose (before the server gave every key), never reached by
  -- counting: it is put back to the notes left, so that notes are written
  -- again.
  IF (SELECT `AUTO_INCREMENT` FROM information_schema.TABLES
        WHERE `TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = 'atualizacao_novo')
     > 4611686018427387904 THEN
    CALL `atualizacao_sem_fila`('atualizacao_novo',
                                'ALTER TABLE `atualizacao_novo` AUTO_INCREMENT = 1');
  END IF;
  INSERT INTO `atualizacao_leitura` (`leitura`, `dia`) VALUES ('novos', CURDATE())
    ON DUPLICATE KEY UPDATE `dia` = VALUES(`dia`);
  -- Step 8: each receivable of a registered exit note's number and client
  -- tied to it, once, when the column is added (a title already tied, by a
  -- stopped run, stays as it is).
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 8) THEN
    DROP TEMPORARY TABLE IF EXISTS `nota_de_saida`;
    CREATE TEMPORARY TABLE `nota_de_saida` (
      `documento` VARCHAR(15) NOT NULL,
      `favorecido` INT NOT NULL,
      `serie` VARCHAR(3) NOT NULL,
      PRIMARY KEY (`favorecido`, `documento`)
    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
    INSERT INTO `nota_de_saida` (`documento`, `favorecido`, `serie`)
      SELECT `documento`, `favorecido`, SUBSTRING(MIN(CONCAT(`serie` <> '1', `serie`)), 2)
        FROM `nf` WHERE `tipo` = 'S' AND NOT `cancelada` <=> 'S'
        GROUP BY `documento`, `favorecido`;
    SET batches = (SELECT COALESCE(MAX(`cod`), 0) FROM `docreceber`) DIV 5000;
    FOR b IN 0 .. batches DO
      UPDATE `docreceber` d STRAIGHT_JOIN `nota_de_saida` n
          ON n.`favorecido` = d.`cliente` AND n.`documento` = `nota_do_titulo`(d.`nf`)
        SET d.`nfserie` = n.`serie`
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NULL;
    END FOR;
    DROP TEMPORARY TABLE `nota_de_saida`;
  END IF;
END$$
DELIMITER ;
-- What the start tells, each line once.
DELETE FROM `atualizacao_aviso` WHERE `passo` = 17 ORDER BY `id`
  RETURNING `texto` AS `Nota fiscal de número com outros caracteres que letras e algarismos: os títulos não se ligam a ela; confira-a no cadastro de notas fiscais`;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 0 AND `chave` LIKE 'conta %' ORDER BY `id`
  RETURNING `texto` AS `Contas a pagar ligadas a uma nota fiscal de entrada que o fornecedor não tem, desligadas (ligadas à nota do número do seu Documento, se houver); confira-as em Contas a Pagar`;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 20 ORDER BY `id`
  RETURNING `texto` AS `Itens de estoque que podem ser de uma nota de saída ou de uma compra, deixados sem nota: confira-os no cadastro de notas fiscais`;
-- Counts are written as the shop reads them ("285.650"): the server's
-- pt_BR locale groups no thousands, de_DE's separators are the same.
DELETE FROM `atualizacao_aviso` WHERE `passo` = 0 AND `chave` = 'ligados'
  RETURNING CONCAT_WS(', ',
      IF(`n` > 0,
         CONCAT(FORMAT(`n`, 0, 'de_DE'), IF(`n` = 1, ' item de estoque', ' itens de estoque')),
         NULL),
      IF(CAST(`texto` AS UNSIGNED) > 0,
         CONCAT(FORMAT(CAST(`texto` AS UNSIGNED), 0, 'de_DE'),
                IF(CAST(`texto` AS UNSIGNED) = 1, ' conta a pagar', ' contas a pagar')),
         NULL))
    AS `Itens e títulos ligados às suas notas`;

-- Step 9. The set-ups of the versions before the index on the kind and the
-- tie tied a note's number and party to it whatever the row's kind: a
-- sale's rows, a return's, another stock document's. Those rows are let go,
-- once, kind by kind in short batches through that index, and the set-up
-- says how many.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE untied INT DEFAULT 0;
  DECLARE total INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 9) THEN
    FOR k IN (SELECT DISTINCT `TipoMov` AS `kind` FROM `movestoque`
              WHERE NOT (`TipoMov` <=> 'EC')) DO
      REPEAT
        UPDATE `movestoque` SET `nftipo` = NULL, `nfserie` = NULL
          WHERE `TipoMov` <=> k.`kind` AND `nftipo` IS NOT NULL LIMIT 5000;
        SET untied = ROW_COUNT();
        SET total = total + untied;
      UNTIL untied = 0 END REPEAT;
    END FOR;
    SELECT CONCAT(FORMAT(total, 0, 'de_DE'),
                  IF(total = 1, ' linha de estoque', ' linhas de estoque'))
        AS `Vendas e outros movimentos com o número de uma nota, que não são itens dela, desligados da nota`
      FROM DUAL WHERE total > 0;
    EXECUTE passo_feito USING 9;
  END IF;
END$$
DELIMITER ;

-- Step 10, and at every start: the numbers of more than one note whose
-- rows were tied to one of them cannot be told apart: each is named once,
-- with the note its rows went to, for the shop to check in the register.
-- They are those kept aside above (this run's or a stopped run's), and, on
-- the first run over a shop whose earlier set-up named none (step 10: the
-- version before the marks tied such rows to série 1 without a word; a
-- later one stopped in its ties had not named them yet), every such number
-- where each tied row of the number is on that one note; and, in the run
-- that ties the receivables (step 8), the numbers of more than one exit
-- note whose receivables went to one.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE earlier BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_passo`
                                              WHERE `passo` = 10);
  DECLARE receivables BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_passo`
                                                  WHERE `passo` = 8);
  DROP TEMPORARY TABLE IF EXISTS `nota_nomeada`;
  CREATE TEMPORARY TABLE `nota_nomeada` (
    `favorecido` INT NOT NULL,
    `documento` VARCHAR(15) NOT NULL,
    `notas` INT NOT NULL,
    `entradas` INT NOT NULL,
    `saidas` INT NOT NULL,
    `entrada` VARCHAR(3) NULL,
    `saida` VARCHAR(3) NULL,
    `descricao` TEXT NOT NULL,
    `itens` TINYINT NOT NULL DEFAULT 0,
    `pagar` TINYINT NOT NULL DEFAULT 0,
    `receber` TINYINT NOT NULL DEFAULT 0,
    PRIMARY KEY (`favorecido`, `documento`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF earlier OR receivables THEN
    INSERT INTO `nota_nomeada` (`favorecido`, `documento`, `notas`, `entradas`, `saidas`,
                                `entrada`, `saida`, `descricao`)
      SELECT n.`favorecido`, n.`documento`, COUNT(*), SUM(n.`tipo` = 'E'), SUM(n.`tipo` = 'S'),
             SUBSTRING(MIN(IF(n.`tipo` = 'E', CONCAT(n.`serie` <> '1', n.`serie`), NULL)), 2),
             SUBSTRING(MIN(IF(n.`tipo` = 'S', CONCAT(n.`serie` <> '1', n.`serie`), NULL)), 2),
             GROUP_CONCAT(IF(n.`tipo` = 'E', 'entrada', IF(n.`tipo` = 'S', 'saída', n.`tipo`)), ' ',
                          IF(n.`serie` = '', 'sem série', CONCAT('série ', n.`serie`))
                          ORDER BY n.`tipo`, n.`serie` SEPARATOR ', ')
        FROM `nf` n
        WHERE (n.`tipo` = 'S' OR n.`chave_numero` IS NULL) AND NOT n.`cancelada` <=> 'S'
        GROUP BY n.`documento`, n.`favorecido`
        HAVING COUNT(*) > 1;
  ELSE
    INSERT INTO `nota_nomeada` (`favorecido`, `documento`, `notas`, `entradas`, `saidas`,
                                `entrada`, `saida`, `descricao`)
      SELECT n.`favorecido`, n.`documento`, COUNT(*), SUM(n.`tipo` = 'E'), SUM(n.`tipo` = 'S'),
             SUBSTRING(MIN(IF(n.`tipo` = 'E', CONCAT(n.`serie` <> '1', n.`serie`), NULL)), 2),
             SUBSTRING(MIN(IF(n.`tipo` = 'S', CONCAT(n.`serie` <> '1', n.`serie`), NULL)), 2),
             GROUP_CONCAT(IF(n.`tipo` = 'E', 'entrada', IF(n.`tipo` = 'S', 'saída', n.`tipo`)), ' ',
                          IF(n.`serie` = '', 'sem série', CONCAT('série ', n.`serie`))
                          ORDER BY n.`tipo`, n.`serie` SEPARATOR ', ')
        FROM `atualizacao_a_nomear` a
        STRAIGHT_JOIN `nf` n ON n.`documento` = a.`documento` AND n.`favorecido` = a.`favorecido`
          AND (n.`tipo` = 'S' OR n.`chave_numero` IS NULL) AND NOT n.`cancelada` <=> 'S'
        GROUP BY n.`documento`, n.`favorecido`
        HAVING COUNT(*) > 1;
  END IF;
  UPDATE `nota_nomeada` s
    LEFT JOIN `atualizacao_a_nomear` a ON a.`favorecido` = s.`favorecido`
      AND a.`documento` = s.`documento`
    SET s.`itens` = IFNULL(a.`itens`, 0) OR earlier AND s.`entradas` > 1
          AND EXISTS (SELECT 1 FROM `movestoque` m
                WHERE m.`documento` = s.`documento` AND m.`favorecido` = s.`favorecido`
                  AND m.`nftipo` = 'E' AND m.`nfserie` = s.`entrada`)
          AND NOT EXISTS (SELECT 1 FROM `movestoque` m
                WHERE m.`documento` = s.`documento` AND m.`favorecido` = s.`favorecido`
                  AND m.`nftipo` IS NOT NULL
                  AND NOT (m.`nftipo` <=> 'E' AND m.`nfserie` <=> s.`entrada`)),
        s.`pagar` = IFNULL(a.`pagar`, 0) OR earlier AND s.`entradas` > 1
          AND EXISTS (SELECT 1 FROM `docpagar` d
                WHERE d.`fornecedor` = s.`favorecido` AND d.`nfserie` = s.`entrada`
                  AND d.`doc` LIKE CONCAT(s.`documento`, '%')
                  AND `nota_da_conta`(d.`doc`) = s.`documento`)
          AND NOT EXISTS (SELECT 1 FROM `docpagar` d
                WHERE d.`fornecedor` = s.`favorecido` AND d.`nfserie` <> s.`entrada`
                  AND d.`doc` LIKE CONCAT(s.`documento`, '%')
                  AND `nota_da_conta`(d.`doc`) = s.`documento`),
        s.`receber` = receivables AND s.`saidas` > 1
          AND EXISTS (SELECT 1 FROM `docreceber` d
                WHERE d.`cliente` = s.`favorecido` AND d.`nfserie` = s.`saida`
                  AND `nota_do_titulo`(d.`nf`) = s.`documento`);
  START TRANSACTION;
  INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
    SELECT 10, CONCAT(s.`favorecido`, '/', s.`documento`),
           CONCAT('Nº ', s.`documento`, ' de ',
                IF(s.`entradas` = s.`notas`, 'fornecedor',
                   IF(s.`saidas` = s.`notas`, 'cliente', 'fornecedor/cliente')),
                ' ', s.`favorecido`, ' (', s.`descricao`, '): ',
                CONCAT_WS('; ',
                  IF(s.`itens`,
                     CONCAT('itens de estoque na entrada ',
                            IF(s.`entrada` = '', 'sem série', CONCAT('série ', s.`entrada`))),
                     NULL),
                  IF(s.`pagar`,
                     CONCAT('contas a pagar na entrada ',
                            IF(s.`entrada` = '', 'sem série', CONCAT('série ', s.`entrada`))),
                     NULL),
                  IF(s.`receber`,
                     CONCAT('contas a receber na saída ',
                            IF(s.`saida` = '', 'sem série', CONCAT('série ', s.`saida`))),
                     NULL)), '.')
    FROM `nota_nomeada` s
    WHERE s.`itens` OR s.`pagar` OR s.`receber`
    ORDER BY s.`favorecido`, s.`documento`
    ON DUPLICATE KEY UPDATE `texto` = VALUES(`texto`);
  DELETE FROM `atualizacao_a_nomear`;
  IF receivables THEN
    EXECUTE passo_feito USING 8;
  END IF;
  IF earlier THEN
    EXECUTE passo_feito USING 10;
  END IF;
  COMMIT;
  DROP TEMPORARY TABLE `nota_nomeada`;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 10 ORDER BY `id`
  RETURNING `texto` AS `Número com mais de uma nota: itens e títulos ligados a uma só; confira-os no cadastro de notas fiscais`;

-- Step 11: the indexes by the note, made once the rows are tied.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 11) THEN
    CALL `atualizacao_sem_fila`('movestoque', 'CREATE INDEX IF NOT EXISTS `ix_movestoque_nota`
      ON `movestoque` (`documento`, `favorecido`, `nftipo`, `nfserie`)');
    CALL `atualizacao_sem_fila`('movestoque',
      'DROP INDEX IF EXISTS `ix_movestoque_documento_favorecido` ON `movestoque`');
    CALL `atualizacao_sem_fila`('docpagar', 'CREATE INDEX IF NOT EXISTS `ix_docpagar_nota`
      ON `docpagar` (`fornecedor`, `nfserie`, `doc`)');
    CALL `atualizacao_sem_fila`('docreceber', 'CREATE INDEX IF NOT EXISTS `ix_docreceber_nota`
      ON `docreceber` (`cliente`, `nfserie`, `nf`)');
    EXECUTE passo_feito USING 11;
  END IF;
END$$
DELIMITER ;

-- Step 12 (see `nota_do_titulo`): a receivable an earlier version tied to
-- a note its `nf` does not name is tied again by the rule, to the client's
-- exit note of the number it names or to none: untied where the client
-- holds that number in several séries, as nothing tells which, and named
-- one by one (client, Documento, Nota Fiscal, the note it left) for the
-- shop to choose. Chiefly a sale's titles, which an earlier version tied
-- to the client's exit note of the salesperson's code. In batches, as the
-- ties above, each batch and what it tells in one transaction; the set-up
-- says how many titles it changed. Titles whose column step 6 adds are
-- tied by the rule alone (step 8): the step is needed only where the
-- column was there before.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE titles INT DEFAULT 0;
  DECLARE k INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 12) THEN
    SET titles = (SELECT COALESCE(MAX(`cod`), 0) FROM `docreceber`);
    FOR b IN 0 .. titles DIV 5000 DO
      START TRANSACTION;
      UPDATE `docreceber` SET `nfserie` = NULL
        WHERE `cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND `nfserie` IS NOT NULL
          AND `nota_do_titulo`(`nf`) IS NULL;
      SET k = ROW_COUNT();
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
        SELECT 12, 'desligadas', k, '' FROM DUAL WHERE k > 0
        ON DUPLICATE KEY UPDATE `n` = `n` + VALUES(`n`);
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
        SELECT 12, CONCAT('conta ', d.`cod`),
               CONCAT('Conta a receber ', d.`cod`, ' do cliente ', d.`cliente`,
                      IFNULL(CONCAT(' (', C.`nome`, ')'), ''), ', Documento ',
                      IFNULL(d.`doc`, ''), ', Nota Fiscal ', d.`nf`, ': desligada da nota nº ',
                      `nota_do_titulo`(d.`nf`), ' ',
                      IF(d.`nfserie` = '', 'sem série', CONCAT('série ', d.`nfserie`)),
                      ', que o cliente não tem; ele a tem nas séries ',
                      (SELECT GROUP_CONCAT(IF(n.`serie` = '', 'sem série', n.`serie`)
                                           ORDER BY n.`serie` SEPARATOR ', ')
                         FROM `nf` n
                         WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                           AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'),
                      ': escolha a série em Contas a Receber.')
          FROM `docreceber` d LEFT JOIN `clientes` C ON C.`codigo` = d.`cliente`
          WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
            AND NOT EXISTS (SELECT 1 FROM `nf` n
                              WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                                AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                                AND n.`serie` = d.`nfserie`)
            AND (SELECT COUNT(*) FROM `nf` n
                   WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                     AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S') > 1
          ORDER BY d.`cod`
        ON DUPLICATE KEY UPDATE `texto` = VALUES(`texto`);
      UPDATE `docreceber` d SET d.`nfserie` = NULL
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                              AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                              AND n.`serie` = d.`nfserie`)
          AND (SELECT COUNT(*) FROM `nf` n
                 WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                   AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S') > 1;
      UPDATE `docreceber` d
        SET d.`nfserie` = (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                             FROM `nf` n
                             WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                               AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                               AND NOT n.`cancelada` <=> 'S')
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_do_titulo`(d.`nf`)
                              AND n.`favorecido` = d.`cliente` AND n.`tipo` = 'S'
                              AND n.`serie` = d.`nfserie`);
      SET k = ROW_COUNT();
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
        SELECT 12, 'ligadas', k, '' FROM DUAL WHERE k > 0
        ON DUPLICATE KEY UPDATE `n` = `n` + VALUES(`n`);
      COMMIT;
    END FOR;
    EXECUTE passo_feito USING 12;
  END IF;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 12
  ORDER BY `n` = 0, IF(`n` = 0, '', `chave`), `id`
  RETURNING CASE `chave`
      WHEN 'desligadas' THEN
        CONCAT(FORMAT(`n`, 0, 'de_DE'),
               IF(`n` = 1, ' conta a receber de venda desligada',
                  ' contas a receber de vendas desligadas'),
               ' da nota fiscal de saída de número igual ao código do vendedor.')
      WHEN 'ligadas' THEN
        CONCAT(FORMAT(`n`, 0, 'de_DE'),
               IF(`n` = 1, ' conta a receber ligada', ' contas a receber ligadas'),
               ' de novo à nota fiscal de saída do número do seu campo Nota Fiscal.')
      ELSE `texto` END
    AS `Contas a receber ligadas de novo às notas fiscais de saída`;

-- Step 13. The series of the NF-e a sale's number (`nf`) belongs to, written
-- with the number when the sale's note is authorised, and indexed with it
-- so that the highest number of a series is one probe.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 13) THEN
    CALL `atualizacao_sem_fila`('venda', 'ALTER TABLE `venda`
      ADD COLUMN IF NOT EXISTS `nf_serie` INT NULL AFTER `nf`');
    CALL `atualizacao_sem_fila`('venda', 'CREATE INDEX IF NOT EXISTS `ix_venda_nf_serie`
      ON `venda` (`nf_serie`, `nf`)');
    EXECUTE passo_feito USING 13;
  END IF;
END$$
DELIMITER ;
-- At every start: a sale numbered without the series (before the series
-- was kept, or by a program older than the database) takes the series of
-- the note this program issued with that number, or series 1 when none did
-- (a number typed by hand); only the sales still without one are read,
-- through the index, a batch at a time. The notes are found in their
-- indexes alone, never in their rows, whose XML is most of the table: the
-- number in each series the shop issued (few) through the index of the
-- notes' numbers, and the note so found is the sale's when the index of
-- the notes' sales holds it under the sale's number.
DROP TEMPORARY TABLE IF EXISTS `venda_serie`;
CREATE TEMPORARY TABLE `venda_serie` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `vendaI` VARCHAR(15) NOT NULL,
  `nf` INT NOT NULL,
  `serie` INT NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT INTO `venda_serie` (`vendaI`, `nf`)
  SELECT V.`vendaI`, V.`nf` FROM `venda` V WHERE V.`nf_serie` IS NULL AND V.`nf` > 0;
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE sales INT DEFAULT 0;
  SET sales = (SELECT COALESCE(MAX(`id`), 0) FROM `venda_serie`);
  IF sales > 0 THEN
    DROP TEMPORARY TABLE IF EXISTS `serie_da_nfe`;
    CREATE TEMPORARY TABLE `serie_da_nfe` (
      `serie` INT NOT NULL,
      PRIMARY KEY (`serie`)
    ) ENGINE=InnoDB;
    INSERT INTO `serie_da_nfe` (`serie`)
      SELECT DISTINCT `serie` FROM `nfe_emissao` WHERE `modelo` = 55;
    UPDATE `venda_serie` s
      SET s.`serie` = COALESCE((SELECT E.`serie` FROM `serie_da_nfe` x
          STRAIGHT_JOIN `nfe_emissao` E FORCE INDEX (`ux_nfe_emissao_numero`)
            ON E.`modelo` = 55 AND E.`serie` = x.`serie` AND E.`numero` = s.`nf`
          STRAIGHT_JOIN `nfe_emissao` D FORCE INDEX (`ix_nfe_emissao_documento`)
            ON D.`documento` = s.`vendaI` AND D.`modelo` = 55 AND D.`id` = E.`id`
          ORDER BY E.`id` DESC LIMIT 1), 1);
    DROP TEMPORARY TABLE `serie_da_nfe`;
  END IF;
  FOR b IN 0 .. sales DIV 5000 DO
    UPDATE `venda_serie` s STRAIGHT_JOIN `venda` V ON V.`vendaI` = s.`vendaI`
      SET V.`nf_serie` = s.`serie`
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND V.`nf_serie` IS NULL;
  END FOR;
END$$
DELIMITER ;
DROP TEMPORARY TABLE `venda_serie`;

-- Step 14. The client who bought a sale closed in several kinds, written by
-- the closing on each of its rows, whose `cliente` is who owes that part (a
-- card operator for a card's part). A sale closed in one kind keeps its
-- buyer in `cliente` and leaves `comprador` null: a closed row's buyer is
-- `COALESCE(comprador, cliente)`, one column whatever the sale's age. The
-- closing writes the sale's stock exits for the buyer too.
-- The sales an earlier program closed in several kinds kept no buyer on
-- their rows (a sale of more than one row, one its closing's audit row says
-- was paid in several kinds, or one whose only row is a card operator's
-- part), and their exits named the client of the last part; they get it as
-- their closing named it: the client of the closing's audit row ("FINAL
-- VENDA - <sale> - PAGTO EM VF", written on the closing's day, never before
-- the sale's), else the client of a part not owed by a card operator (not
-- paid by card first, the highest kind first, as the closing itself
-- chooses), else 0 (no client named), and their exits are moved to it.
-- Every sale, once, on every shop an earlier version set up (the version
-- that added the column kept the buyers of the sales it closed, not of those
-- closed before it, nor their exits); then at every start the sales whose
-- closing the audit trail shows since the last start, for a program older
-- than the database. In batches, as the ties above.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE whole BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_passo`
                                            WHERE `passo` = 14);
  DECLARE sales INT DEFAULT 0;
  IF whole THEN
    CALL `atualizacao_sem_fila`('venda', 'ALTER TABLE `venda`
      ADD COLUMN IF NOT EXISTS `comprador` INT NULL');
    SET @desde = NULL;
  ELSE
    SET @desde = @rastro_desde;
  END IF;
  -- The sales to look at: every closed sale without a buyer, or those whose
  -- closing is in the audit trail since the last start.
  DROP TEMPORARY TABLE IF EXISTS `venda_vista`;
  CREATE TEMPORARY TABLE `venda_vista` (
    `vendaI` VARCHAR(15) NOT NULL,
    PRIMARY KEY (`vendaI`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF whole THEN
    INSERT INTO `venda_vista` (`vendaI`)
      SELECT DISTINCT `vendaI` FROM `venda`
        WHERE `fechada` = 'S' AND `comprador` IS NULL AND `vendaI` IS NOT NULL;
  ELSE
    INSERT IGNORE INTO `venda_vista` (`vendaI`)
      SELECT LEFT(SUBSTRING_INDEX(SUBSTRING(`historico`, 15), ' - PAGTO EM ', 1), 15)
        FROM `rastro`
        WHERE `rotina` = 'CHECKOUT' AND (@desde IS NULL OR `data` >= @desde)
          AND `historico` LIKE 'FINAL VENDA - %';
  END IF;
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
      WHERE `rotina` = 'CHECKOUT' AND (@desde IS NULL OR `data` >= @desde)
        AND `historico` LIKE 'FINAL VENDA - % - PAGTO EM VF%';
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
              FROM `venda_vista` w
              STRAIGHT_JOIN `venda` V ON V.`vendaI` = w.`vendaI`
              LEFT JOIN `clientes` C ON C.`codigo` = V.`cliente`
              WHERE V.`fechada` = 'S' AND V.`comprador` IS NULL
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
  -- A sale the last version closed in several kinds without a client kept
  -- buyer 0 on its rows, and that version's client change in the audit
  -- browser wrote the client it was given in their `cliente` alone: the
  -- buyer is the client of the change's audit row ("VENDA: <sale>", the
  -- latest), and the sale's exits are moved to it below.
  DROP TEMPORARY TABLE IF EXISTS `venda_troca`;
  CREATE TEMPORARY TABLE `venda_troca` (
    `vendaI` VARCHAR(15) NOT NULL,
    `data` DATE NULL,
    `hora` VARCHAR(10) NULL,
    `favorecido` INT NOT NULL,
    KEY (`vendaI`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  INSERT INTO `venda_troca` (`vendaI`, `data`, `hora`, `favorecido`)
    SELECT LEFT(SUBSTRING(`historico`, 8), 15), `data`, `hora`, `favorecido`
      FROM `rastro`
      WHERE `rotina` = 'CHECKOUT' AND (@desde IS NULL OR `data` >= @desde)
        AND `operacao` = 'A' AND `historico` LIKE 'VENDA: _%' AND `favorecido` > 0;
  DELETE FROM `venda_comprador`;
  INSERT INTO `venda_comprador` (`vendaI`, `comprador`)
    SELECT t.`vendaI`, (SELECT l.`favorecido` FROM `venda_troca` l
                          WHERE l.`vendaI` = t.`vendaI`
                          ORDER BY l.`data` DESC, l.`hora` DESC LIMIT 1)
      FROM (SELECT DISTINCT `vendaI` FROM `venda_troca`) t;
  SET sales = (SELECT COALESCE(MAX(`id`), 0) FROM `venda_comprador`);
  FOR b IN 0 .. sales DIV 5000 DO
    UPDATE `venda_comprador` s STRAIGHT_JOIN `venda` V ON V.`vendaI` = s.`vendaI`
      SET V.`comprador` = s.`comprador`
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999 AND V.`fechada` = 'S'
        AND V.`comprador` = 0;
  END FOR;
  INSERT IGNORE INTO `venda_vista` (`vendaI`) SELECT `vendaI` FROM `venda_comprador`;
  DROP TEMPORARY TABLE `venda_troca`;
  -- A sale still of buyer 0 whose every row names one client who is no
  -- card operator was given that client after its closing, and no audit
  -- row of the change is left to say it: its exits stay as they are, and it
  -- is named once, with the step's record, for the shop to check its buyer.
  DROP TEMPORARY TABLE IF EXISTS `venda_a_nomear`;
  CREATE TEMPORARY TABLE `venda_a_nomear` (
    `vendaI` VARCHAR(15) NOT NULL,
    `data` DATE NULL,
    `cliente` INT NOT NULL,
    PRIMARY KEY (`vendaI`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF whole THEN
    INSERT INTO `venda_a_nomear` (`vendaI`, `data`, `cliente`)
      SELECT V.`vendaI`, MIN(V.`data`), MIN(V.`cliente`)
        FROM `venda` V LEFT JOIN `clientes` C ON C.`codigo` = V.`cliente`
        WHERE V.`fechada` = 'S' AND V.`comprador` = 0
        GROUP BY V.`vendaI`
        HAVING COUNT(*) > 1 AND MIN(V.`cliente`) = MAX(V.`cliente`) AND MIN(V.`cliente`) > 0
           AND NOT MAX(C.`tipo` <=> 'C');
  END IF;
  -- Their exits, and those of every sale a buyer was kept for before, are
  -- the buyer's: a sale's exits ("SV") carry its number. Its bonus exits
  -- ("SB") carry the one payee the closing gives every bonus exit (21),
  -- never the buyer: an earlier version's of another payee get it.
  DROP TEMPORARY TABLE IF EXISTS `venda_saida`;
  CREATE TEMPORARY TABLE `venda_saida` (
    `id` INT NOT NULL AUTO_INCREMENT,
    `vendaI` VARCHAR(15) NOT NULL,
    `comprador` INT NOT NULL,
    PRIMARY KEY (`id`)
  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
  IF whole THEN
    INSERT INTO `venda_saida` (`vendaI`, `comprador`)
      SELECT V.`vendaI`, MIN(V.`comprador`) FROM `venda` V
        WHERE V.`fechada` = 'S' AND V.`comprador` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `venda_a_nomear` a WHERE a.`vendaI` = V.`vendaI`)
        GROUP BY V.`vendaI`;
  ELSE
    INSERT INTO `venda_saida` (`vendaI`, `comprador`)
      SELECT V.`vendaI`, MIN(V.`comprador`)
        FROM `venda_vista` w STRAIGHT_JOIN `venda` V ON V.`vendaI` = w.`vendaI`
        WHERE V.`fechada` = 'S' AND V.`comprador` IS NOT NULL
        GROUP BY V.`vendaI`;
  END IF;
  SET sales = (SELECT COALESCE(MAX(`id`), 0) FROM `venda_saida`);
  FOR b IN 0 .. sales DIV 5000 DO
    UPDATE `venda_saida` s STRAIGHT_JOIN `movestoque` m
        ON m.`documento` = s.`vendaI` AND m.`TipoMov` IN ('SV', 'SB')
      SET m.`favorecido` = IF(m.`TipoMov` = 'SV', s.`comprador`, 21)
      WHERE s.`id` BETWEEN b * 5000 AND b * 5000 + 4999
        AND NOT (m.`favorecido` <=> IF(m.`TipoMov` = 'SV', s.`comprador`, 21));
  END FOR;
  DROP TEMPORARY TABLE `venda_saida`;
  DROP TEMPORARY TABLE `venda_comprador`;
  DROP TEMPORARY TABLE `venda_final`;
  DROP TEMPORARY TABLE `venda_vista`;
  IF whole THEN
    START TRANSACTION;
    INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
      SELECT 14, a.`vendaI`,
             CONCAT('Venda ', a.`vendaI`, ' de ', IFNULL(DATE_FORMAT(a.`data`, '%d/%m/%Y'), '?'),
                    ': cliente ', a.`cliente`, IFNULL(CONCAT(' (', C.`nome`, ')'), ''),
                    ' em todas as formas de pagamento, comprador 0.')
        FROM `venda_a_nomear` a LEFT JOIN `clientes` C ON C.`codigo` = a.`cliente`
        ORDER BY a.`data`, a.`vendaI`;
    EXECUTE passo_feito USING 14;
    COMMIT;
  END IF;
  DROP TEMPORARY TABLE `venda_a_nomear`;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 14 ORDER BY `id`
  RETURNING `texto` AS `Vendas fechadas em várias formas sem cliente, a que um cliente foi dado depois sem registro no rastro: confira o comprador de cada uma`;

-- Step 15. A deposit row names the service order it was taken for
-- (`sinal_de`), so that deleting the order sees whether its deposit is
-- still waiting at the cashier or went through it. The deposit rows an
-- earlier program wrote kept no mark of their order; they get it as the
-- save's audit row names it ("SINAL DA O.S. : <order>", with the client,
-- the deposit and the day): the deposit row of that client, amount and day
-- drawn after the order, with no time, forecast or item of its own. A row
-- that could be either of two orders' deposits (one client, one day, one
-- amount), and an order that could have either of two rows, are left
-- unnamed rather than tied wrongly; whether a row could be another order's
-- is judged on every row, tied or not, so a run stopped half-way is
-- finished alike. Every deposit once on every shop an earlier version set
-- up, then at every start those of the days since the last start.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE whole BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_passo`
                                            WHERE `passo` = 15);
  IF whole THEN
    CALL `atualizacao_sem_fila`('pedidos', 'ALTER TABLE `pedidos`
      ADD COLUMN IF NOT EXISTS `sinal_de` INT NULL AFTER `opcaixa`');
    CALL `atualizacao_sem_fila`('pedidos', 'CREATE INDEX IF NOT EXISTS `ix_pedidos_sinal_de`
      ON `pedidos` (`sinal_de`)');
    SET @desde = NULL;
  ELSE
    SET @desde = @rastro_desde;
  END IF;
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
              WHERE R.`rotina` = 'O.S.' AND (@desde IS NULL OR R.`data` >= @desde)
                AND R.`operacao` = 'I' AND R.`historico` LIKE 'SINAL DA O.S. : %') s
      JOIN `pedidos` D ON D.`tipo` = 'S' AND D.`cliente` = s.`favorecido`
        AND D.`data` = s.`data` AND ROUND(D.`subtotal`, 2) = ROUND(s.`valor`, 2)
        AND D.`pedido` > s.`pedido` AND D.`hora` IS NULL AND D.`datap` IS NULL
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
  IF whole THEN
    EXECUTE passo_feito USING 15;
  END IF;
END$$
DELIMITER ;

-- Step 16. The sale each return document brought goods back from
-- (`vendadevolucao`): a return an earlier program printed the note of
-- kept only the note's audit row, which names both numbers; returns it
-- kept no note of name no sale. Every such row once on every shop an
-- earlier version set up, then at every start those of the days since the
-- last start.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE whole BOOLEAN DEFAULT NOT EXISTS (SELECT 1 FROM `atualizacao_passo`
                                            WHERE `passo` = 16);
  SET @desde = IF(whole, NULL, @rastro_desde);
  INSERT IGNORE INTO `vendadevolucao` (`documento`, `vendaI`)
    SELECT DISTINCT LEFT(SUBSTRING(`historico`, 6), 15), LEFT(SUBSTRING(`obs`, 11), 15)
      FROM `rastro`
      WHERE `rotina` = 'DEVOLUÇÃO' AND (@desde IS NULL OR `data` >= @desde)
        AND `historico` LIKE 'DOC: _%' AND `obs` LIKE 'Nº VENDA: _%';
  IF whole THEN
    EXECUTE passo_feito USING 16;
  END IF;
END$$
DELIMITER ;

-- Step 17. A note's payables and receivables are found by its number as the
-- rules above read it from their own numbers, letters and digits alone: a
-- note whose number holds any other character ("810-A", "810/2024", "NF
-- 810") owns none of them, and its titles may be read as another note's.
-- The register refuses such a number; the set-up names once those it holds,
-- for the shop to check in the register.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 17) THEN
    START TRANSACTION;
    INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
      SELECT 17, LEFT(CONCAT_WS('/', `favorecido`, `tipo`, `serie`, `documento`), 100),
             CONCAT('Nº ', `documento`, ' de ', IF(`tipo` = 'E', 'fornecedor', 'cliente'), ' ',
                    `favorecido`, ' (',
                    IF(`tipo` = 'E', 'entrada', IF(`tipo` = 'S', 'saída', `tipo`)), ' ',
                    IF(`serie` = '', 'sem série', CONCAT('série ', `serie`)), ').')
        FROM `nf`
        WHERE NOT (`documento` REGEXP '^[0-9A-Za-z]+$')
        ORDER BY `favorecido`, `documento`, `tipo`, `serie`;
    EXECUTE passo_feito USING 17;
    COMMIT;
  END IF;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 17 ORDER BY `id`
  RETURNING `texto` AS `Nota fiscal de número com outros caracteres que letras e algarismos: os títulos não se ligam a ela; confira-a no cadastro de notas fiscais`;

-- Step 18. The marks the versions before this list kept of what was still to
-- do, read by the list's first run (top of the file), go.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 18) THEN
    DROP TABLE IF EXISTS `atualizacao_pendente`, `atualizacao_feita`;
    EXECUTE passo_feito USING 18;
  END IF;
END$$
DELIMITER ;

-- Step 19 (see `nota_da_conta`): a payable an earlier version tied to a
-- note by its older rule (the digits its Documento begins with: "12A-1" to
-- nº 12), where this rule reads another number (nº 12A), is tied again by
-- this one: to the supplier's entry note of the number it reads, or to
-- none. Where the supplier holds that number in several séries nothing
-- tells which is the payable's: it goes to série 1 (else the first), as
-- every start ties an untied payable of such a number, and is named (the
-- supplier, its Documento, the note it went to) so the shop checks it.
-- Left as the older rule tied it, it would be tied to a note of that
-- number and a série the supplier may not hold: in no note's tab, taken by
-- no note's "Excluir", and never taken by the note when it is registered.
-- A payable already on a note of the number its rule reads stays as it
-- is, so a run stopped half-way is finished by the next. In batches, as
-- the ties above, each batch and what it tells in one transaction; the
-- set-up says how many payables it changed.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE payables INT DEFAULT 0;
  DECLARE k INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 19) THEN
    SET payables = (SELECT COALESCE(MAX(`cod`), 0) FROM `docpagar`);
    FOR b IN 0 .. payables DIV 5000 DO
      START TRANSACTION;
      UPDATE `docpagar` d SET d.`nfserie` = NULL
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                              AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E');
      SET k = ROW_COUNT();
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
        SELECT 19, 'desligadas', k, '' FROM DUAL WHERE k > 0
        ON DUPLICATE KEY UPDATE `n` = `n` + VALUES(`n`);
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
        SELECT 19, CONCAT('conta ', d.`cod`),
               CONCAT('Conta a pagar ', d.`cod`, ' do fornecedor ', d.`fornecedor`,
                      IFNULL(CONCAT(' (', F.`nome`, ')'), ''), ', Documento ', d.`doc`,
                      ': ligada à nota nº ', `nota_da_conta`(d.`doc`), ' ',
                      (SELECT IF(SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2) = '',
                                 'sem série',
                                 CONCAT('série ',
                                        SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)))
                         FROM `nf` n
                         WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                           AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'),
                      '; o fornecedor a tem nas séries ',
                      (SELECT GROUP_CONCAT(IF(n.`serie` = '', 'sem série', n.`serie`)
                                           ORDER BY n.`serie` SEPARATOR ', ')
                         FROM `nf` n
                         WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                           AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'),
                      ': confira a série em Contas a Pagar.')
          FROM `docpagar` d LEFT JOIN `fornecedores` F ON F.`codigo` = d.`fornecedor`
          WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
            AND NOT EXISTS (SELECT 1 FROM `nf` n
                              WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                                AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                                AND n.`serie` = d.`nfserie`)
            AND (SELECT COUNT(*) FROM `nf` n
                   WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                     AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E') > 1
          ORDER BY d.`cod`
        ON DUPLICATE KEY UPDATE `texto` = VALUES(`texto`);
      UPDATE `docpagar` d
        SET d.`nfserie` = (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                             FROM `nf` n
                             WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                               AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                               AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S')
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                              AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                              AND n.`serie` = d.`nfserie`)
          AND (SELECT COUNT(*) FROM `nf` n
                 WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                   AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E') > 1;
      UPDATE `docpagar` d
        SET d.`nfserie` = (SELECT SUBSTRING(MIN(CONCAT(n.`serie` <> '1', n.`serie`)), 2)
                             FROM `nf` n
                             WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                               AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                               AND n.`chave_numero` IS NULL AND NOT n.`cancelada` <=> 'S')
        WHERE d.`cod` BETWEEN b * 5000 AND b * 5000 + 4999 AND d.`nfserie` IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM `nf` n
                            WHERE n.`documento` = `nota_da_conta`(d.`doc`)
                              AND n.`favorecido` = d.`fornecedor` AND n.`tipo` = 'E'
                              AND n.`serie` = d.`nfserie`);
      SET k = ROW_COUNT();
      INSERT INTO `atualizacao_aviso` (`passo`, `chave`, `n`, `texto`)
        SELECT 19, 'ligadas', k, '' FROM DUAL WHERE k > 0
        ON DUPLICATE KEY UPDATE `n` = `n` + VALUES(`n`);
      COMMIT;
    END FOR;
    EXECUTE passo_feito USING 19;
  END IF;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 19
  ORDER BY `n` = 0, IF(`n` = 0, '', `chave`) DESC, `id`
  RETURNING CASE `chave`
      WHEN 'ligadas' THEN
        CONCAT(FORMAT(`n`, 0, 'de_DE'),
               IF(`n` = 1, ' conta a pagar ligada', ' contas a pagar ligadas'),
               ' de novo à nota fiscal de entrada do número do seu Documento.')
      WHEN 'desligadas' THEN
        CONCAT(FORMAT(`n`, 0, 'de_DE'),
               IF(`n` = 1, ' conta a pagar desligada', ' contas a pagar desligadas'),
               ': o fornecedor não tem nota fiscal de entrada do número do seu Documento.')
      ELSE `texto` END
    AS `Contas a pagar ligadas de novo às notas fiscais de entrada`;

-- Step 21. A return an earlier program made and never printed the note of
-- names no sale (step 16 ties the others): it counts against no sale, so
-- the same goods may come back again under the sale, and a cancellation of
-- the sale puts its exit back beside it. The rows cannot say whose it is:
-- each such return of the return window (its 'ED' rows of payee 3) up to
-- the day the returns began to be tied is named once, by document, day,
-- product and quantity, for the shop to check; the return window says so
-- when a sale of that time gives back a product such a return holds.
DELIMITER $$
BEGIN NOT ATOMIC
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 21) THEN
    START TRANSACTION;
    INSERT IGNORE INTO `atualizacao_aviso` (`passo`, `chave`, `texto`)
      SELECT 21, LEFT(CONCAT(m.`documento`, '/', m.`produto`), 100),
             CONCAT('Documento ', m.`documento`, ' de ', DATE_FORMAT(MIN(m.`data`), '%d/%m/%Y'),
                    ': produto ', m.`produto`, IFNULL(CONCAT(' (', P.`nome`, ')'), ''),
                    ', quantidade ', REPLACE(CAST(ROUND(SUM(m.`qtd`), 3) AS DOUBLE), '.', ','),
                    '.')
        FROM `movestoque` m LEFT JOIN `produtos` P ON P.`codigo` = m.`produto`
        WHERE m.`TipoMov` = 'ED' AND m.`favorecido` = 3
          AND m.`data` <= (SELECT DATE(`feito`) FROM `atualizacao_passo` WHERE `passo` = 16)
          AND NOT EXISTS (SELECT 1 FROM `vendadevolucao` v WHERE v.`documento` = m.`documento`)
        GROUP BY m.`documento`, m.`produto`
        ORDER BY MIN(m.`data`), m.`documento`, m.`produto`;
    EXECUTE passo_feito USING 21;
    COMMIT;
  END IF;
END$$
DELIMITER ;
DELETE FROM `atualizacao_aviso` WHERE `passo` = 21 ORDER BY `id`
  RETURNING `texto` AS `Devoluções feitas antes da atualização, sem nota impressa, que não dizem de que venda são: confira-as antes de devolver ou cancelar uma venda desses produtos`;

-- Step 22. The note a note names as its reference (`referencia`: a
-- return's names the note of the sale the goods came back from), read from
-- its XML by the server as the row is written, whichever program writes it
-- (the triggers above), and indexed: a sale's cancellation finds the
-- returns' notes that name its note by that key, however many notes came
-- after. The notes written before the triggers get it here: only a
-- return's note names one (its kind a return's, as the issuing writes the
-- reference: of a purchase, of a sale, of goods sent in consignment), so
-- only those are found, by their kind in the index of the notes' state,
-- and only their XML is read, a block of them at a time; the index of the
-- references is made before, with that one.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE b INT DEFAULT 0;
  DECLARE top INT DEFAULT 0;
  IF NOT EXISTS (SELECT 1 FROM `atualizacao_passo` WHERE `passo` = 22) THEN
    DROP TEMPORARY TABLE IF EXISTS `nota_de_devolucao`;
    CREATE TEMPORARY TABLE `nota_de_devolucao` (
      `id` INT NOT NULL,
      PRIMARY KEY (`id`)
    ) ENGINE=InnoDB;
    INSERT INTO `nota_de_devolucao` (`id`)
      SELECT `id` FROM `nfe_emissao` FORCE INDEX (`ix_nfe_emissao_situacao`)
        WHERE `tipomov` IN ('SD', 'ED', 'EN');
    SET top = (SELECT COALESCE(MAX(`id`), 0) FROM `nota_de_devolucao`);
    WHILE b <= top DO
      UPDATE `nota_de_devolucao` d STRAIGHT_JOIN `nfe_emissao` e ON e.`id` = d.`id`
        SET e.`referencia` = SUBSTRING(e.`xml`, NULLIF(LOCATE('<refNFe>', e.`xml`), 0) + 8, 44)
        WHERE d.`id` BETWEEN b AND b + 4999 AND e.`referencia` IS NULL
          AND LOCATE('<refNFe>', e.`xml`) > 0;
      SET b = b + 5000;
    END WHILE;
    DROP TEMPORARY TABLE `nota_de_devolucao`;
    EXECUTE passo_feito USING 22;
  END IF;
END$$
DELIMITER ;
-- The last change of a table's shape is made, the last row nothing tells
-- of named.
DROP PROCEDURE `atualizacao_sem_fila`;
DROP PROCEDURE `atualizacao_nomeia_incertos`;

-- The audit trail is read for an older program's rows up to the day this
-- start began.
INSERT INTO `atualizacao_leitura` (`leitura`, `dia`) VALUES ('rastro', @rastro_ate)
  ON DUPLICATE KEY UPDATE `dia` = VALUES(`dia`);
DEALLOCATE PREPARE passo_feito;
DROP TEMPORARY TABLE `passo_da_lista`;
SET SESSION tx_isolation = @upgrade_isolation;
