-- Schema NAVIR_PCP: production (plants, production lines, production lots
-- and their labels).

-- Production lots (batches) as they are linked to an order item. CODIGO_SIF
-- is the inspection number of the plant that made the lot; the certificate
-- and guide prints stamp TIPO_DOCUMENTO ("C" certificate, "G" guide) and
-- NUMERO_DOCUMENTO on the lots they cover.
CREATE TABLE NAVIR_PCP.LOTE_ENTRADA (
  ID_LOTE_ENTRADA     NUMBER(10) NOT NULL,
  ID_ITEM_PEDIDO_LOTE NUMBER(10),
  CODIGO_SIF          VARCHAR2(10),
  PESO                NUMBER(12,3) DEFAULT 0 NOT NULL,
  TIPO_DOCUMENTO      VARCHAR2(1),
  NUMERO_DOCUMENTO    NUMBER(10),
  CONSTRAINT PK_LOTE_ENTRADA PRIMARY KEY (ID_LOTE_ENTRADA),
  CONSTRAINT CK_LOTE_ENTRADA_TIPO CHECK (TIPO_DOCUMENTO IN ('C', 'G'))
);
CREATE INDEX NAVIR_PCP.IX_LOTE_ENTRADA_ITEM ON NAVIR_PCP.LOTE_ENTRADA (ID_ITEM_PEDIDO_LOTE);

GRANT SELECT, UPDATE ON NAVIR_PCP.LOTE_ENTRADA TO NAVIR_USER;
