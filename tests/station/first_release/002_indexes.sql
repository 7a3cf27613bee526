-- Indexes on every key the programs update, count or delete by.

CREATE INDEX IF NOT EXISTS kinhistory_file ON kinhistory (Trade_dt, Gikwan_code, Trade_gubun);
CREATE INDEX IF NOT EXISTS kinhistory_status ON kinhistory (Status);
CREATE INDEX IF NOT EXISTS kouthistory_file ON kouthistory (Trade_dt, Gikwan_code, Trade_gubun);
CREATE INDEX IF NOT EXISTS kouthistory_status ON kouthistory (Status);

CREATE INDEX IF NOT EXISTS kelmarin_file ON kelmarin (Trade_dt, Gikwan_code, Trade_code);
CREATE INDEX IF NOT EXISTS kelmarin_record ON kelmarin (Trade_dt, Gikwan_code, Trade_code, Temp_account, Amount);
CREATE INDEX IF NOT EXISTS kelmarout_file ON kelmarout (Trade_dt, Gikwan_code, Trade_code);
CREATE INDEX IF NOT EXISTS kelmarout_record ON kelmarout (Trade_dt, Gikwan_code, Trade_code, Temp_account, Amount);

CREATE INDEX IF NOT EXISTS apt_trade_dt ON apt (trade_dt);
CREATE INDEX IF NOT EXISTS bokji_trade_dt ON bokji (trade_dt);
CREATE INDEX IF NOT EXISTS apthistory_trade_dt ON apthistory (trade_dt);
CREATE INDEX IF NOT EXISTS bokjihistory_trade_dt ON bokjihistory (trade_dt);
